#pragma once

#include "PDFDoc.h"

#include "VhBuffer.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <filesystem>
#include <string>

// Shared by the reader and writer tests: documents built here, files made from them by the
// independent tools (qpdf, mutool, ps2pdf), and the tools' verdicts.
namespace PDFTestFiles
{

using DocPtr = VhObjectPtr<PDFDoc>;

// The tools' verdicts come on standard output and standard error together.
inline VhCommandResult RunTool(const std::string& command)
{
    return VhRunCommand(command, true);
}

VhObjectPtr<VhBuffer> BufferOf(const std::string& bytes);
std::string BytesOf(VhBuffer& buffer);
std::string Saved(PDFDoc& doc, int32_t options, bool plain = false);
// The document saved at the end of the bytes, as an update is appended to its file.
std::string SavedAfter(PDFDoc& doc, const std::string& bytes, int32_t options);
// Opens the bytes through the cross-reference data.
DocPtr OpenBytes(const std::string& bytes, bool loadAll = false);

// A one-page document with a Flate content stream, an output intent with an ICC profile from
// icc-profiles-free, Info and ID.
DocPtr BuildSample();
// The sample and the files the tools make of it, by name: "own", "qpdf", "objstm", "linearized",
// "qdf", "mutool", "ps2pdf". Made once per test run in the folder given.
std::filesystem::path MakeFixture(const std::filesystem::path& folder, const std::string& kind);
extern const char* const kFixtureKinds[7];
// The folder of the first test that asks for it, kept so that the fixtures are made once.
std::filesystem::path Folder();

} // namespace PDFTestFiles
