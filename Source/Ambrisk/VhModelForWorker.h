#pragma once

#include "VhMatrix.h"
#include "VhObjectPtr.h"
#include "VhTrafoList.h"

#include <cstdint>
#include <vector>

class VhProgress;

// A copy of a model for another worker, answering as the model does: a sampled table keeps the
// cell it interpolates in, so each copy gets one of its own (sharing the node values), and curves
// are cheap to copy. Null when the model holds a member of any other kind, which may keep state
// between calls.
VhObjectPtr<VhTrafoList> VhModelForWorker(VhTrafoList& model);
// Copies for the workers besides the caller of a divided application of that many columns (the
// caller keeps the model); none when the model cannot be copied, which keeps the work on one.
std::vector<VhObjectPtr<VhTrafoList>> VhModelCopiesForWorkers(VhTrafoList& model, int64_t columns);
// The columns through the model on every processor, each worker through a copy of its own, so
// the result is the model's own ApplyMatrix; on the calling thread when the model has no copies.
VhMatrix VhApplyModelSplit(VhTrafoList& model, const VhMatrix& in, VhProgress* progress);
// The model as a list: itself when it is one, else a list holding it.
VhObjectPtr<VhTrafoList> VhModelList(VhTrafo* model);
