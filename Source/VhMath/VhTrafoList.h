#pragma once

#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhTrafo.h"

#include <cstdint>

// An ordered chain of transforms that is itself a transform: each member is applied to the result
// of the one before. The list holds one reference on every member, so members may be shared with
// other lists, links and profiles. Lists may contain lists.
class VhTrafoList : public VhTrafo
{
public:
    VhTrafoList();
    // Appends each non-null transform in order; the one adopt flag applies to all six.
    VhTrafoList(VhTrafo* t1, VhTrafo* t2 = nullptr, VhTrafo* t3 = nullptr, VhTrafo* t4 = nullptr,
                VhTrafo* t5 = nullptr, VhTrafo* t6 = nullptr, bool adopt = false);
    VhTrafoList(const VhTrafoList&) = delete;
    VhTrafoList& operator=(const VhTrafoList&) = delete;
    ~VhTrafoList() override;

    VH_CAST_CLASS(VhTrafoList, VhTrafo)

    int32_t GetSrcDim() const override;
    int32_t GetDstDim(int32_t srcDim) const override;
    VhColorType GetSrcType() const override;
    VhColorType GetDstType(VhColorType srcType) const override;
    VhVector Apply(const VhVector& in) override;
    VhMatrix ApplyMatrix(const VhMatrix& in, VhProgress* progress = nullptr) override;
    // "1" for id 1 only when every member answers "1"; the list's own parameters are not read.
    VhString GetParam(int32_t id) override;

    bool Supports8Bit() const override;
    // Under 10 pixels the chain runs pixel by pixel on the stack; longer runs go member by member
    // over the whole run through two intermediate buffers.
    void ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                      const int32_t* srcSteps, const int32_t* dstSteps,
                      VhProgress* progress) override;
    // Only a list of one member: the intermediate 16-bit values would lose the members' scaling.
    bool Supports16Bit() const override;
    void ApplyPlanes16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                       const int32_t* srcSteps, const int32_t* dstSteps,
                       VhProgress* progress) override;

    // Null is ignored. Without adopt the list retains the transform; with adopt it takes over the
    // caller's reference (released again when storing fails).
    void Append(VhTrafo* trafo, bool adopt);
    void Prepend(VhTrafo* trafo, bool adopt);
    // Appends (retains) every member of list; with flatten, nested lists are opened recursively.
    void AppendList(VhTrafoList* list, bool flatten);
    void RemoveAll();
    void RemoveFirst();
    void RemoveLast();
    int32_t GetCount() const;
    // No reference is added.
    VhTrafo* GetAt(int32_t i) const;
    VhTrafo* GetFirst() const;
    VhTrafo* GetLast() const;

private:
    VhTrafo* Member(int32_t i) const;
    void Insert(int32_t index, VhTrafo* trafo, bool adopt);
    template <typename Sample>
    void ApplyPlanes(int32_t count, const Sample* const* src, Sample* const* dst,
                     const int32_t* srcSteps, const int32_t* dstSteps, VhProgress* progress);

    VhRefArray<VhObjectPtr<VhTrafo>> m_Members;
};

// The transform as a list; null when it is none or null. No reference is added.
VhTrafoList* VhAsTrafoList(VhTrafo* trafo);

// The transform itself when it answers to the class name, else the first member that does, nested
// lists searched depth-first in order; null when none does or either argument is null. No
// reference is added.
VhTrafo* VhFindTrafoOfClass(VhTrafo* trafo, const char* className);
