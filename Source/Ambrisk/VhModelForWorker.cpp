#include "VhModelForWorker.h"

#include "VhColorLinearization.h"
#include "VhObject.h"
#include "VhSplitApply.h"
#include "VhTrafoLutTrafo.h"

#include <algorithm>

VhObjectPtr<VhTrafoList> VhModelForWorker(VhTrafoList& model)
{
    VhObjectPtr<VhTrafoList> copy(new VhTrafoList, true);
    for (int32_t i = 0; i < model.GetCount(); ++i)
    {
        VhTrafo* member = model.GetAt(i);
        const char* name = member->ClassName();
        auto* table = static_cast<VhTrafoLutTrafo*>(member->CastTo("VhTrafoLutTrafo"));
        if (VhStrEqual(name, "VhTrafoList"))
        {
            VhObjectPtr<VhTrafoList> own = VhModelForWorker(*VhAsTrafoList(member));
            if (!own.Get()) return {};
            copy->Append(own.Get(), false);
        }
        else if (VhStrEqual(name, "VhColorLinearization"))
            copy->Append(new VhColorLinearization(*static_cast<VhColorLinearization*>(
                             member->CastTo("VhColorLinearization"))),
                         true);
        else if ((VhStrEqual(name, "VhTrafoLutTrafo") || VhStrEqual(name, "VhColorLutTrafo")) &&
                 table->GetTableMode() == VhTrafoLutTrafo::ModeTable)
            copy->Append(new VhTrafoLutTrafo(*table), true);
        else
            return {};
    }
    return copy;
}

std::vector<VhObjectPtr<VhTrafoList>> VhModelCopiesForWorkers(VhTrafoList& model, int64_t columns)
{
    std::vector<VhObjectPtr<VhTrafoList>> copies;
    const int32_t workers = VhSplitApplyThreads(int32_t(std::min<int64_t>(columns, INT32_MAX)));
    for (int32_t w = 1; w < workers; ++w)
    {
        VhObjectPtr<VhTrafoList> copy = VhModelForWorker(model);
        if (!copy.Get()) return {};
        copies.push_back(copy);
    }
    return copies;
}

VhMatrix VhApplyModelSplit(VhTrafoList& model, const VhMatrix& in, VhProgress* progress)
{
    std::vector<VhObjectPtr<VhTrafo>> chains{VhObjectPtr<VhTrafo>(&model)};
    for (const VhObjectPtr<VhTrafoList>& copy : VhModelCopiesForWorkers(model, in.GetCols()))
        chains.emplace_back(copy.Get());
    return VhApplyMatrixSplit(in, chains, progress);
}

VhObjectPtr<VhTrafoList> VhModelList(VhTrafo* model)
{
    if (VhTrafoList* list = VhAsTrafoList(model)) return VhObjectPtr<VhTrafoList>(list);
    return VhObjectPtr<VhTrafoList>(new VhTrafoList(model), true);
}
