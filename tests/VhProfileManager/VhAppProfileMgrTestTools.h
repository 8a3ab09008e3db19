#pragma once

#include "VhAppProfileMgr.h"
#include "VhCommMessage.h"
#include "VhFileSpec.h"
#include "VhObjectPtr.h"
#include "VhProfileList.h"
#include "VhRefArray.h"
#include "VhTestSupport.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The profile manager's model, holding the reference it was made with.
inline VhObjectPtr<VhAppProfileMgrWindow> VhNewProfileMgr()
{
    return VhObjectPtr<VhAppProfileMgrWindow>(new VhAppProfileMgrWindow(), true);
}

// One message from the program to the model.
inline void VhSendToProfileMgr(VhAppProfileMgrWindow& model, int32_t command, int32_t value1,
                               const std::string& text = std::string(), int32_t value2 = 0)
{
    model.HandleMessage(
        VhCommMessage(command, model.GetHandle(), value1, VhString(text.c_str()), value2));
}

// The folder becomes the only folder of the installed-profile list, read at once.
inline void VhInstallOnlyProfileFolder(const std::filesystem::path& folder)
{
    VhRefArray<VhFileSpec> folders;
    folders.Append(VhFileSpec(VhString(folder.c_str())));
    VhProfileListMgr::Instance()->SetFolders(folders);
    VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
    VhProfileListMgr::Instance()->SetDirty(true);
    VhProfileListMgr::Instance()->UpdateLocked(true);
}

// The last of the filtered rows that shows the file, or -1.
inline int32_t VhProfileMgrRowOf(VhAppProfileMgrWindow& model, const std::string& file)
{
    const std::vector<int32_t>& indices = model.GetFilteredIndices();
    int32_t row = -1;
    for (size_t i = 0; i < indices.size(); ++i)
        if (VhTestStr(VhProfileListMgr::Instance()->GetFileSpec(indices[i]).GetFileName()) == file)
            row = int32_t(i);
    return row;
}
