#include "VhResourceMgr.h"

#include "VhDataBase.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhSystem.h"

namespace
{
VhResourceMgr* g_ResourceMgr = nullptr;

constexpr int32_t GrowthStep = 10000;

// Categories and names come from callers that may pass what a user typed; a ".." part would lead
// out of the resource folders, so such a name addresses no file.
bool StaysInFolder(const VhString& part)
{
    const std::string text(part.CStr(), size_t(part.Length()));
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

VhFileSpec SpecOf(const VhString& path)
{
    VhFileSpec spec;
    spec.SetPath(path);
    return spec;
}

// The first file of the folder (not its sub-folders) whose base name is the name; errors of the
// walk count as nothing found.
VhFileSpec FindByBaseName(const VhString& folder, const VhString& name)
{
    VhIterateDirFindResource walk(name);
    try
    {
        walk.Iterate(SpecOf(folder), 1, false);
    }
    catch (const VhError&)
    {
        return VhFileSpec();
    }
    return walk.GetFound();
}
} // namespace

void VhIterateDirFindResource::HandleEntry(VhFileInfo& info)
{
    if (!info.isFile || !m_Found.GetPath().IsEmpty()) return;
    if (info.GetBaseName() == m_Wanted)
    {
        m_Found = info;
        Stop();
    }
}

void VhIterateDirEnumResources::HandleEntry(VhFileInfo& info)
{
    if (info.isFile) m_Names.Append(info.GetBaseName());
}

VhResourceMgr* VhResourceMgr::GetInstance()
{
    if (!g_ResourceMgr) new VhResourceMgr();
    return g_ResourceMgr;
}

void VhResourceMgr::DeleteInstance()
{
    delete g_ResourceMgr;
}

VhResourceMgr::VhResourceMgr()
{
    m_Folders.SetGrowthStep(GrowthStep);
    m_DataBases.SetGrowthStep(GrowthStep);
    if (!g_ResourceMgr) g_ResourceMgr = this;
}

VhResourceMgr::~VhResourceMgr()
{
    for (int32_t i = 0; i < m_DataBases.GetCount(); ++i)
        if (VhDataBase* dataBase = m_DataBases.GetAt(i)) dataBase->Release();
    if (m_StoreDataBase) m_StoreDataBase->Release();
    if (g_ResourceMgr == this) g_ResourceMgr = nullptr;
}

void VhResourceMgr::AddFolder(const VhString& path)
{
    m_Folders.Insert(0, path);
}

void VhResourceMgr::AddDataBase(VhDataBase* dataBase)
{
    if (!dataBase) VH_THROW(VhPtrInvalid);
    m_DataBases.Insert(0, dataBase);
    dataBase->Retain();
}

void VhResourceMgr::SetStoreFolder(const VhString& path)
{
    m_StoreFolder = path;
}

void VhResourceMgr::SetStoreDataBase(VhDataBase* dataBase)
{
    if (dataBase) dataBase->Retain();
    if (m_StoreDataBase) m_StoreDataBase->Release();
    m_StoreDataBase = dataBase;
}

VhDataBase* VhResourceMgr::FindDataBaseResource(const VhString& category, const VhString& name,
                                                VhString& key) const
{
    const VhString path = category + "/" + name;
    for (int32_t i = 0; i < m_DataBases.GetCount(); ++i)
    {
        VhDataBase* dataBase = m_DataBases.GetAt(i);
        if (dataBase->HasKey(path))
        {
            key = path;
            return dataBase;
        }
        if (dataBase->HasKey(name))
        {
            key = name;
            return dataBase;
        }
    }
    key = VhString();
    return nullptr;
}

VhFileSpec VhResourceMgr::FindFileResource(const VhString& category, const VhString& name) const
{
    if (name.IsEmpty() || !StaysInFolder(name) || !StaysInFolder(category)) return VhFileSpec();
    for (int32_t i = 0; i < m_Folders.GetCount(); ++i)
    {
        const VhString stored = m_Folders.GetAt(i);
        VhString folder = stored;
        if (folder.IsEmpty() || folder[folder.Length() - 1] != '/') folder += "/";
        if (!category.IsEmpty())
        {
            const VhFileSpec direct = SpecOf(folder + category + "/" + name);
            if (VhSystem::FileExists(direct)) return direct;
            const VhFileSpec found = FindByBaseName(folder + category, name);
            if (!found.GetPath().IsEmpty()) return found;
        }
        const VhFileSpec direct = SpecOf(folder + name);
        if (VhSystem::FileExists(direct)) return direct;
        const VhFileSpec found = FindByBaseName(stored, name);
        if (!found.GetPath().IsEmpty()) return found;
    }
    return VhFileSpec();
}

VhString VhResourceMgr::GetResource(const VhString& category, const VhString& name) const
{
    VhString key;
    if (const VhDataBase* dataBase = FindDataBaseResource(category, name, key))
        return dataBase->GetString(key, VhString(""));
    const VhFileSpec spec = FindFileResource(category, name);
    if (spec.GetPath().IsEmpty())
        throw VhError(VhResourceNotFound, (category + "/" + name).CStr(), __FILE__, __LINE__);
    VhFile file(spec, VhFileModeRead);
    return file.ReadToString();
}

VhString VhResourceMgr::GetResourceContent(const VhString& category, const VhString& name) const
{
    const VhString text = GetResource(category, name);
    static const char prefix[] = "file:";
    const int32_t prefixLength = int32_t(sizeof(prefix) - 1);
    if (text.Length() <= prefixLength || text.Left(prefixLength).Compare(prefix) != 0) return text;
    VhFile file(SpecOf(text.Mid(prefixLength)), VhFileModeRead);
    return file.ReadToString();
}

VhRefArray<VhString> VhResourceMgr::EnumResources(const VhString& category) const
{
    VhRefArray<VhString> names;
    names.SetGrowthStep(GrowthStep);
    for (int32_t i = 0; i < m_DataBases.GetCount(); ++i)
    {
        const VhDataBase* sub = m_DataBases.GetAt(i)->GetSubDataBase(category);
        if (!sub) continue;
        for (int32_t k = 0; k < sub->GetCount(); ++k)
            names.Append(sub->GetKeyAt(k));
    }
    if (!StaysInFolder(category)) return names;
    for (int32_t i = 0; i < m_Folders.GetCount(); ++i)
    {
        VhIterateDirEnumResources walk(names);
        try
        {
            walk.Iterate(SpecOf(m_Folders.GetAt(i) + "/" + category), 1, false);
        }
        catch (const VhError&)
        {
        }
    }
    return names;
}

VhString VhResourceMgr::StoreResource(const VhString& category, const VhString& name,
                                      const VhString& data, bool toDataBase)
{
    if (toDataBase)
    {
        if (!m_StoreDataBase) VH_THROW(VhArgErr);
        VhDataBase* sub = m_StoreDataBase->GetOrCreateSubDataBase(category, true);
        if (!sub) VH_THROW(VhUnexpectedErr);
        sub->SetString(name, data);
        return name;
    }
    if (m_StoreFolder.IsEmpty()) VH_THROW(VhArgErr);
    if (name.IsEmpty() || !StaysInFolder(name) || !StaysInFolder(category))
        throw VhError(VhArgErr, (category + "/" + name).CStr(), __FILE__, __LINE__);
    VhFile file(SpecOf(m_StoreFolder + "/" + category + "/" + name), VhFileModeWrite);
    file.Open(VhFileModeWrite);
    uint32_t written = 0;
    file.Write(data.CStr(), uint32_t(data.Length()), &written);
    file.Close();
    return name;
}

VhString VhResourceMgr::StoreFileResource(const VhString& category, const VhFileSpec& spec,
                                          bool toDataBase)
{
    return StoreResource(category, spec.GetBaseName(),
                         VhString("file:") + VhFileSpec::ToSlashes(spec.GetPath()), toDataBase);
}

void VhResourceMgr::DeleteResource(const VhString& category, const VhString& name)
{
    VhString key;
    if (FindDataBaseResource(category, name, key)) VH_THROW(VhUndefProc);
    const VhFileSpec spec = FindFileResource(category, name);
    if (!spec.GetPath().IsEmpty()) VhSystem::DeleteFile(spec);
}
