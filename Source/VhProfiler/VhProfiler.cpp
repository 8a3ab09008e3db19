#include "VhProfiler.h"

#include "PDFFilterFactory.h"
#include "PDFStandardSecurityHandler.h"
#include "PDFStreamHooks.h"
#include "VhAppLogFile.h"
#include "VhColorChart.h"
#include "VhCommandFactory.h"
#include "VhDebug.h"
#include "VhICCTagNamedColor.h"
#include "VhIntern.h"
#include "VhLanguage.h"
#include "VhModuleMgr.h"
#include "VhPixMapJpeg.h"
#include "VhPixMapPSD.h"
#include "VhPixMapTiff.h"
#include "VhPixMapTools.h"
#include "VhResourceMatrix.h"

VhProfiler::~VhProfiler()
{
    try
    {
        VhFreeTemporaryNames();
        VhLanguage::DeleteInstance();
        // Plug-in code runs while its libraries are unloaded.
        VhModuleMgr::DeleteInstance();
    }
    catch (...)
    {
        VhDebugPrintf(3, "Engine stop: a plug-in failed while it was unloaded");
    }
}

int32_t VhProfiler::HandleMessage(const VhCommMessage& message)
{
    if (const VhCommandFactory factory = VhFindCommandFactory(message.GetCommand()))
    {
        factory(message);
        return 0;
    }
    return VhApplication::HandleMessage(message);
}

void VhProfiler::Init(const VhString& applicationName)
{
    VhApplication::Init(applicationName);
    // Resources read as matrices are chart texts; the application core cannot see the chart.
    VhSetChartTextReader(&VhReadChartTextData);
    // The named-colour tag speaks chart text; profiles and charts sit side by side.
    VhSetNamedColorTextCodec(&VhNamedColorsToText, &VhNamedColorsFromText);
    VhSetupLogFile(applicationName, VhString(), VhProfilerLogMaxLength);
    PDFInstallFilterHooks();
    // Image streams of documents read their pixels through the image classes above the PDF.
    PDFStreamHooks hooks = PDFGetStreamHooks();
    hooks.pixMapStream = &VhPixMapStreamForFile;
    PDFSetStreamHooks(hooks);
    // Images are made by name for the kind of their file.
    VhPixMapTiffRegister(&VhModuleMgrRegisterCallback);
    VhPixMapJpegRegister(&VhModuleMgrRegisterCallback);
    VhPixMapPSDRegister(&VhModuleMgrRegisterCallback);
    PDFInstallSecurityHooks();
}
