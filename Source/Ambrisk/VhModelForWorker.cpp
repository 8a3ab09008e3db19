#include "VhModelForWorker.h"

#include "VhColorLinearization.h"
#include "VhObject.h"
#include "VhSplitApply.h"
#include "VhTrafoLutTrafo.h"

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

VhMatrix VhApplyModelSplit(VhTrafoList& model, const VhMatrix& in, VhProgress* progress)
{
    bool copied = true;
    int32_t made = 0;
    const std::vector<VhObjectPtr<VhTrafo>> chains =
        VhWorkerChains(in.GetCols(),
                       [&]
                       {
                           if (made++ == 0) return VhObjectPtr<VhTrafo>(&model);
                           VhObjectPtr<VhTrafoList> copy;
                           if (copied) copy = VhModelForWorker(model);
                           copied = copy.Get() != nullptr;
                           return VhObjectPtr<VhTrafo>(copy.Get());
                       });
    if (!copied) return model.ApplyMatrix(in, progress);
    return VhApplyMatrixSplit(in, chains, progress);
}

VhObjectPtr<VhTrafoList> VhModelList(VhTrafo* model)
{
    if (VhTrafoList* list = VhAsTrafoList(model)) return VhObjectPtr<VhTrafoList>(list);
    return VhObjectPtr<VhTrafoList>(new VhTrafoList(model), true);
}
