#pragma once

class VhFileSpec;

// The report and the preview profile of a finished batch job, as the profile manager makes them.
// Both run on the job's worker thread and send no window message.
void VhWriteBatchProfileReport(const VhFileSpec& profileSpec, const VhFileSpec& reportSpec);
void VhMakeBatchPreviewProfile(const VhFileSpec& profileSpec, bool overwrite);

// Hands both to the batch profiler, unless services are installed already. Main thread.
void VhInstallBatchProfileServices();
