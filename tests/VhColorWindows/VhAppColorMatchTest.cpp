/*
 * Drives the colour match window's model from outside, by broadcasting command messages to its
 * handle, and checks three things: the state the model reports, the messages the recorder caught,
 * and the image files on disk. The fixture gives each test its own folder and profile list, opens
 * the model, and offers Send, Last and IndexOf for one exchange. A conversion follows one order:
 * load the source image, choose the source profile with 12304 and the destination profile with
 * 12305, then send Start. Helpers write ramps, strips, hand-laid TIFFs and LittleCMS profiles as
 * input. External tools and LittleCMS supply independent results to compare with.
 */
#include "VhAppColorMatch.h"

#include "VhApplication.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhModuleMgr.h"
#include "VhObjectPtr.h"
#include "VhPixMap.h"
#include "VhPixMapJpeg.h"
#include "VhPixMapPSD.h"
#include "VhPixMapTiff.h"
#include "VhProfileList.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class ColorMatchTestApplication : public VhApplication
{
};

// An RGB TIFF of smooth ramps, with the sRGB profile embedded when asked.
void WriteColorMatchImage(const fs::path& path, int32_t width, int32_t height, bool embed,
                          VhColorType type = VhColorTypeRGB)
{
    const VhFileSpec spec(VhString(path.c_str()));
    VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(spec), true);
    // The ASSERT macros return from the function they stand in, so this helper must be void, and a
    // failure here ends the helper but not the test that called it.
    ASSERT_NE(image.Get(), nullptr);
    const int32_t channels = VhColorTypeChannels(type);
    image->Create(width, height, type, VhPixMapFormat8, 0, 0);
    // One row of interleaved samples is reused for the whole image; the loop fills it anew for
    // each y and hands it over at once.
    std::vector<uint8_t> row(size_t(width) * channels);
    for (int32_t y = 0; y < height; ++y)
    {
        // The first channel ramps from 0 at the left edge to 255 at the right; each further
        // channel is offset by 85 and each further row by 7, wrapped at 256. At width 64, x = 63,
        // second channel, row 0 gives 255 + 85 = 340, stored as 84. The max keeps an image one
        // pixel wide from dividing by zero. Pixel 0,0 is 0 in the first channel, which the preview
        // test relies on.
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < channels; ++c)
                row[size_t(x) * channels + c] =
                    uint8_t((x * 255 / std::max(width - 1, 1) + c * 85 + y * 7) % 256);
        image->SetPixels8(0, y, width, 1, row.data());
    }
    if (embed)
    {
        VhObjectPtr<VhICCProfile> srgb(new VhICCProfile, true);
        // The profile comes from the machine's own colour folder, so tests that embed one need
        // that file installed.
        srgb->ReadFile(VhFileSpec(VhString("/usr/share/color/icc/sRGB.icc")), VhICCReadAll);
        image->SetProfile(srgb.Get(), false);
    }
    image->Write(spec, nullptr);
}

std::vector<uint8_t> ReadColorMatchPixels(const fs::path& path, int32_t& channels)
{
    // Returns interleaved 8-bit samples, row after row. The number of samples per pixel goes back
    // through the reference, because the caller cannot tell it from the length alone.
    const VhFileSpec spec(VhString(path.c_str()));
    VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(spec), true);
    image->Read(spec, nullptr);
    channels = VhColorTypeChannels(image->GetColorType());
    // The width is widened to size_t first, so that the whole product is computed in that type and
    // not in 32 bits. The channel count has to be known by now, as it sizes the buffer.
    std::vector<uint8_t> pixels(size_t(image->GetWidth()) * image->GetHeight() * channels);
    image->GetPixels8(0, 0, image->GetWidth(), image->GetHeight(), pixels.data());
    return pixels;
}

// The model is reached in two ways: commands go through its handle, as they would from the window,
// while its state is read straight from the pointer. Both must be changed together whenever a test
// replaces the model.
class VhAppColorMatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
        VhPixMapJpegRegister(VhModuleMgrRegisterCallback);
        VhPixMapPSDRegister(VhModuleMgrRegisterCallback);
        folder = VhTestFolder();
        icc = folder / "icc";
        fs::create_directories(icc);
        // The list of profiles is built from this folder alone: the system folders are replaced by
        // it and the other folders by none. Tests can then rely on which names are listed and in
        // what order, whatever the machine has installed. It has to be done before the model
        // opens.
        fs::copy_file("/usr/share/color/icc/sRGB.icc", icc / "sRGB.icc",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(VH_MEDIUM_PROFILE, icc / "fogra29_qm.icc",
                      fs::copy_options::overwrite_existing);
        VhRefArray<VhFileSpec> folders;
        folders.Append(VhFileSpec(VhString(icc.c_str())));
        VhProfileListMgr::Instance()->SetSystemFolders(folders);
        VhProfileListMgr::Instance()->SetFolders(VhRefArray<VhFileSpec>());
        VhProfileListMgr::Instance()->SetDirty(true);
        // The model is created through the registered factory, as the program would do it, so the
        // test has no pointer at first. The one message recorded under 12300 carries the new
        // handle in value1, and the pointer is looked up from it.
        const VhCommandFactory open = VhFindCommandFactory(12300);
        ASSERT_NE(open, nullptr);
        open(VhCommMessage(12300, 0, 0));
        ASSERT_EQ(ui.WithCommand(12300).size(), 1u);
        handle = ui.WithCommand(12300)[0].value1;
        // The cast gives null when the handle belongs to an object of another class, which the
        // assertion below then reports.
        model = dynamic_cast<VhAppColorMatch*>(VhCommObject::FromHandle(handle));
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override
    {
        // A test may have closed the window already, and then the handle no longer resolves and
        // the pointer must not be touched. The model goes before the profile list manager, which
        // is destroyed so that the next test starts with a new instance.
        if (VhCommObject::FromHandle(handle)) model->Release();
        VhProfileListMgr::DestroyInstance();
    }
    void Send(int32_t command, int32_t value1 = 0, const std::string& text = "")
    {
        // The old messages are dropped first, so whatever Last or WithCommand finds afterwards was
        // caused by this command. An error raised while the command is handled leaves through
        // Send, and the tests catch it with VhErrorOf or VhErrorCodeOf.
        ui.messages.clear();
        VhCommObject::Broadcast(VhCommMessage(command, handle, value1, VhString(text.c_str()), 0));
    }
    const VhUIRecorder::Message* Last(int32_t command) const
    {
        // Searches from the newest message back, so a command reported several times gives its
        // final text. The pointer leads into the recorder's list: it is null when there is no such
        // message, and it is invalid after the next Send, which clears the list.
        for (auto it = ui.messages.rbegin(); it != ui.messages.rend(); ++it)
            if (it->command == command) return &*it;
        return nullptr;
    }
    int32_t IndexOf(const VhProfileList& list, const char* name) const
    {
        // Compares the bare file name without its folder and returns the first match, or -1 when
        // the profile is not listed. Callers that need a real entry assert an index above 0, since
        // entry 0 of the source list is a separator.
        for (int32_t i = 0; i < list.GetCount(); ++i)
            if (VhTestStr(list.PeekAt(i).GetFileName()) == name) return i;
        return -1;
    }
    // A new model in place of the fixture's, which reads the preferences as the window opens.
    void OpenAgain()
    {
        // The old model is released before the new one exists, and the handle is renewed before
        // Open, so that Send and TearDown address the new model from then on.
        model->Release();
        model = new VhAppColorMatch();
        handle = model->GetHandle();
        model->Open();
    }
    // Source photo.tif through sRGB into the FOGRA29 profile.
    fs::path ChooseSRGBToFogra(const std::string& name = "photo.tif")
    {
        const fs::path photo = folder / name;
        WriteColorMatchImage(photo, 64, 48, true);
        // The image is loaded before the profiles are chosen, because loading picks starting
        // profiles of its own and would replace a choice made earlier.
        Send(VhColorMatchSrcFile, 0, photo.string());
        Send(12304, IndexOf(model->GetSourceList(), "sRGB.icc"));
        Send(12305, IndexOf(model->GetDestinationList(), "fogra29_qm.icc"));
        return photo;
    }

    // Members are constructed in this order and destroyed in reverse, so the application is there
    // before the recorder and outlives it.
    ColorMatchTestApplication application;
    VhUIRecorder ui;
    fs::path folder;
    fs::path icc;
    // A plain pointer that does not tell whether the model still lives; the handle beside it does,
    // through VhCommObject::FromHandle.
    VhAppColorMatch* model = nullptr;
    int32_t handle = 0;
};
} // namespace

// photo.tif goes to photo_converted.tif; the converted pixels agree with tificc's for intents 0
// and 1 within 3 codes on 99 % of the pixels; the embedded profile is found.
TEST_F(VhAppColorMatchTest, ConvertsLikeTificc)
{
    const fs::path photo = ChooseSRGBToFogra();
    EXPECT_EQ(VhTestStr(model->GetDestinationFile().GetFileName()), "photo_converted.tif");
    EXPECT_EQ(VhTestStr(model->GetDestinationFile().GetDirectory()),
              VhTestStr(VhFileSpec(VhString(photo.c_str())).GetDirectory()));
    EXPECT_NE(VhTestStr(model->GetEmbeddedProfileText()), "-");
    // An outside tool extracts the profile from the image, which shows that the helper really
    // embedded one and that the text read from the model does not merely look right.
    EXPECT_EQ(std::system(("extracticc " + photo.string() + " " +
                           (folder / "embedded.icc").string() + " > /dev/null 2>&1")
                              .c_str()),
              0);
    EXPECT_TRUE(fs::exists(folder / "embedded.icc"));
    // Index 0 is a separator and no profile, so a real choice lies above it.
    ASSERT_GT(model->GetSourceIndex(), 0);
    ASSERT_GT(model->GetDestinationIndex(), 0);
    EXPECT_TRUE(model->GetSourceList().IsSeparator(0));

    for (const int32_t intent : {0, 1})
    {
        SCOPED_TRACE(intent);
        Send(VhColorMatchRendering, intent);
        const fs::path converted = folder / "photo_converted.tif";
        // Both intents write to the same name. Without the removal, the file of intent 0 would
        // make the check for intent 1 pass even if nothing had been written.
        fs::remove(converted);
        Send(VhColorMatchStart);
        ASSERT_TRUE(fs::exists(converted));
        ASSERT_NE(Last(1000), nullptr);
        EXPECT_TRUE(VhTestContains(Last(1000)->text, "converted successfully"));
        EXPECT_TRUE(VhTestContains(Last(1000)->text, "Saved: " + converted.string()))
            << "the file written, with its folder: " << Last(1000)->text;
        const fs::path oracle = folder / "tificc.tif";
        // The reference is made from the same image, the same two profile files and the same
        // intent number, so that any difference comes from the conversion itself.
        const std::string command = "tificc -i" + (icc / "sRGB.icc").string() + " -o" +
                                    (icc / "fogra29_qm.icc").string() + " -t" +
                                    std::to_string(intent) + " " + photo.string() + " " +
                                    oracle.string() + " > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        int32_t ours = 0, theirs = 0;
        const std::vector<uint8_t> a = ReadColorMatchPixels(converted, ours);
        const std::vector<uint8_t> b = ReadColorMatchPixels(oracle, theirs);
        // Four samples per pixel show that both results are CMYK. Together with the equal sizes
        // this lets the loop below use one index for both arrays.
        ASSERT_EQ(ours, 4);
        ASSERT_EQ(theirs, 4);
        ASSERT_EQ(a.size(), b.size());
        size_t close = 0;
        // A pixel counts as close when all four inks are within 3 codes; one ink further off
        // disqualifies it. The image has 64 x 48 = 3072 pixels and 99 % of them is 3041.28, so at
        // least 3042 must be close and 30 may be off.
        for (size_t p = 0; p < a.size(); p += 4)
        {
            bool within = true;
            for (size_t c = 0; c < 4; ++c)
                within = within && std::abs(int(a[p + c]) - int(b[p + c])) <= 3;
            close += within ? 1 : 0;
        }
        EXPECT_GE(double(close), 0.99 * double(a.size() / 4));
    }
}

// A destination kind without a writer says so and writes nothing; a Stop during the conversion
// ends it silently without a file; a Stop while idle does not eat the next Start.
TEST_F(VhAppColorMatchTest, UnsupportedKindAndStop)
{
    ChooseSRGBToFogra();
    const fs::path png = folder / "photo_converted.png";
    // Naming the file is accepted even though its kind cannot be written; the refusal comes as a
    // status text on Start.
    Send(VhColorMatchDstFile, 0, png.string());
    Send(VhColorMatchStart);
    ASSERT_NE(Last(1000), nullptr);
    EXPECT_EQ(Last(1000)->text, "This file type is not supported.");
    EXPECT_FALSE(fs::exists(png));

    const fs::path stopped = folder / "stopped.tif";
    Send(VhColorMatchDstFile, 0, stopped.string());
    // The recorder calls this while Start is still running, so the Stop arrives in the middle of
    // the conversion. It is broadcast directly, because Send would clear the recorded messages
    // while the recorder is still handling one of them. Waiting for a progress above 0 makes sure
    // the work has begun.
    ui.answer = [&](const VhUIRecorder::Message& message)
    {
        if (message.command == VhColorMatchProgress && message.value1 > 0)
            VhCommObject::Broadcast(VhCommMessage(VhColorMatchStop, handle, 0, VhString(""), 0));
        return 0;
    };
    EXPECT_EQ(VhErrorCodeOf([&] { Send(VhColorMatchStart); }), VhCancel);
    // The hook must be gone before the second Start, which would otherwise be stopped in the same
    // way.
    ui.answer = nullptr;
    EXPECT_FALSE(fs::exists(stopped));
    // The cancel mark is taken back once the conversion has ended; left standing, it would end the
    // next one as well.
    EXPECT_FALSE(model->GetProgress().IsCancelled());

    // No conversion is running here. The Start that follows still has to produce the file that the
    // stopped one left out.
    Send(VhColorMatchStop);
    EXPECT_NO_THROW(Send(VhColorMatchStart));
    EXPECT_TRUE(fs::exists(stopped));
}

// A file of no image kind is refused when it is loaded, saying why, and the image loaded before
// stays the source with its profiles.
TEST_F(VhAppColorMatchTest, ANonImageIsRefusedWithTheReasonAndTheSourceStays)
{
    const fs::path photo = ChooseSRGBToFogra();
    // The length of the profile list stands for its content: it is compared after each refusal to
    // show that the list was not rebuilt or emptied.
    const int32_t sources = model->GetSourceList().GetCount();
    ASSERT_GT(sources, 0);
    struct ColorMatchRefusalRow
    {
        const char* name;
        fs::path file;
        int32_t code;
        std::string reason;
    };
    VhWriteTestFile(folder / "notes.tif", "this is a text, not an image\n");
    // Each reason is looked for as a part of the error text, so a row may stop early. The last one
    // breaks off inside the bracket, where the TIFF library's own words go on.
    const ColorMatchRefusalRow rows[] = {
        {"a measurement file", "/usr/share/color/icc/FOGRA39L.ti3", VhFormatErr,
         "\"FOGRA39L.ti3\" is no image this window converts: it reads TIFF, JPEG and Photoshop "
         "files"},
        {"a profile", "/usr/share/color/icc/colord/sRGB.icc", VhFormatErr,
         "\"sRGB.icc\" is no image"},
        // The program's words first, the library's after them.
        {"a text named as a TIFF", folder / "notes.tif", VhIOErr,
         (folder / "notes.tif").string() +
             " is not a TIFF image this program can read (TIFF library: Not a TIFF"},
    };
    for (const ColorMatchRefusalRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Send has emptied the recorder before the file is tried, so the check for messages at the
        // end of this loop sees this attempt alone and not the earlier, successful load.
        const VhError error = VhErrorOf([&] { Send(VhColorMatchSrcFile, 0, row.file.string()); });
        EXPECT_EQ(error.GetCode(), row.code);
        EXPECT_TRUE(VhTestContains(error.GetText(), row.reason)) << error.GetText();
        EXPECT_EQ(VhTestStr(model->GetSourceFile().GetPath()), photo.string());
        EXPECT_EQ(model->GetSourceList().GetCount(), sources);
        // The window is not told of the file, so it goes on showing the image before it.
        EXPECT_TRUE(ui.WithCommand(VhColorMatchSrcFile).empty());
    }
}

// The preview keeps the image's proportions within 256 pixels; its pixels are handed out only
// into a buffer of the requested size.
TEST_F(VhAppColorMatchTest, PreviewSizeAndRequests)
{
    struct ColorMatchPreviewRow
    {
        const char* name;
        int32_t width, height;
        const char* size;
    };
    // The longer side is cut to 256 and the other follows, rounded down but never below 1. 2000 x
    // 256 / 5000 = 102.4 gives 102, and 10 x 256 / 257 = 9.96 gives 9. For 300 x 1 the result
    // would be 0.85 and is raised to 1. An image 256 wide is not scaled.
    const std::vector<ColorMatchPreviewRow> rows = {
        {"5000 x 2000", 5000, 2000, "256 102"},
        {"300 x 1", 300, 1, "256 1"},
        {"256 x 10 stays", 256, 10, "256 10"},
        {"257 x 10 shrinks", 257, 10, "256 9"},
    };
    for (const ColorMatchPreviewRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path image = folder / "preview.tif";
        WriteColorMatchImage(image, row.width, row.height, false);
        Send(VhColorMatchSrcFile, 0, image.string());
        ASSERT_NE(Last(VhViewImageSetSize), nullptr);
        EXPECT_EQ(Last(VhViewImageSetSize)->text, row.size);
    }
    ASSERT_NE(model->GetPreview(), nullptr);
    // The request below covers columns 0 to 4 and rows 0 to 2, ends excluded, with 3 bytes a
    // pixel: 4 x 2 x 3 = 24 bytes. The filling of 7 is a mark that shows whether anything was
    // written.
    std::vector<uint8_t> buffer(4 * 2 * 3, 7);
    // The request carries the buffer's address and size as text, so the buffer has to stay alive
    // and must not be resized until the answer has been written into it.
    const auto request = [&](size_t size)
    {
        return VhString::Format("0 0 4 2 %" PRIuPTR " %zu",
                                reinterpret_cast<uintptr_t>(buffer.data()), size);
    };
    // The claimed size is 23 where 24 are needed. The model has to notice the mismatch from the
    // numbers alone and leave the memory untouched.
    Send(VhViewImageRequestData, 0, VhTestStr(request(buffer.size() - 1)));
    EXPECT_EQ(buffer[0], 7) << "a buffer of another size is not written";
    Send(VhViewImageRequestData, 0, VhTestStr(request(buffer.size())));
    EXPECT_EQ(buffer[0], 0) << "the first pixel of the ramp is black in red";

    // A missing file behaves differently from a refused one: no error is raised here, and the
    // preview of the image before it is dropped, which the size 0 0 tells the view.
    Send(VhColorMatchSrcFile, 0, (folder / "missing.tif").string());
    EXPECT_EQ(Last(VhViewImageSetSize)->text, "0 0");
    EXPECT_EQ(model->GetPreview(), nullptr);
}

// CMYK through the printer profile and back: the status tells how much less ink the result
// carries than the source, as the mean ink of both files says.
TEST_F(VhAppColorMatchTest, CMYKToCMYKReportsTheInkSaving)
{
    const fs::path cmyk = folder / "cmyk.tif";
    // No profile is embedded, so the source profile has to be chosen by hand below. The same
    // printer profile then serves as source and destination.
    WriteColorMatchImage(cmyk, 32, 16, false, VhColorTypeCMYK);
    Send(VhColorMatchSrcFile, 0, cmyk.string());
    const int32_t printer = IndexOf(model->GetSourceList(), "fogra29_qm.icc");
    ASSERT_GT(printer, 0);
    Send(12304, printer);
    Send(12305, IndexOf(model->GetDestinationList(), "fogra29_qm.icc"));
    Send(VhColorMatchRendering, 1);
    Send(VhColorMatchStart);
    ASSERT_NE(Last(1000), nullptr);
    const std::string status = Last(1000)->text;
    const size_t at = status.find("InkSave = ");
    // The status must contain the words at all before a number is read behind them; otherwise the
    // position would be meaningless.
    ASSERT_NE(at, std::string::npos) << status;
    int32_t channels = 0;
    double source = 0, result = 0;
    // Every byte of a CMYK image is an amount of ink, so the sum is the total ink. Both files have
    // the same number of pixels, hence the ratio of the sums equals that of the means: a source of
    // 1000 and a result of 900 save 10 %.
    for (const uint8_t value : ReadColorMatchPixels(cmyk, channels))
        source += value;
    for (const uint8_t value : ReadColorMatchPixels(folder / "cmyk_converted.tif", channels))
        result += value;
    const double saving = (1 - result / source) * 100;
    // "InkSave = " is 10 characters long, so the number starts at + 10. The status gives a whole
    // per cent and atoi drops anything after the digits, which is why the tolerance is just over
    // 1.
    EXPECT_NEAR(std::atoi(status.c_str() + at + 10), saving, 1.01) << status;
    EXPECT_GT(saving, 5) << "the source's ink above the profile's limit is taken away";
}

// The request text of the image views.
TEST(VhParseImageRequest, Fields)
{
    struct ImageRequestRow
    {
        const char* text;
        bool parsed;
    };
    // Exactly six numbers make a request; one less, one more or anything that is no number is
    // rejected. Negative corners are accepted. Parsing does not weigh the size against the area:
    // the last row spans 7 x 4 pixels, which at 3 bytes each would be 84 and not 126, and it still
    // parses.
    const std::vector<ImageRequestRow> rows = {
        {"0 0 4 2 1234 24", true},
        {"0 0 4 2 1234", false},
        {"0 0 4 2 1234 24 9", false},
        {"a b c d e f", false},
        {"", false},
        {"-3 -2 4 2 99 126", true},
    };
    for (const ImageRequestRow& row : rows)
    {
        SCOPED_TRACE(row.text);
        // The outputs are left without values, since the test looks at the return value alone and
        // does not read them.
        int32_t x0, y0, x1, y1;
        uintptr_t address;
        size_t size;
        EXPECT_EQ(VhParseImageRequest(VhString(row.text), x0, y0, x1, y1, address, size),
                  row.parsed);
    }
}

// The choices go into the preferences when the window closes and come back in the next model.
TEST_F(VhAppColorMatchTest, SettingsSurviveTheWindow)
{
    const fs::path photo = ChooseSRGBToFogra("kept.tif");
    Send(VhColorMatchRendering, 1);
    Send(VhColorMatchOptions, 0);
    // The refresh of the window is bracketed: Freeze has to be the first message and Thaw the
    // last. The size is asserted before front and back are used, and two messages are needed for
    // the pair to be distinct.
    Send(VhColorMatchInitUI);
    ASSERT_GE(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages.front().text, "Freeze");
    EXPECT_EQ(ui.messages.back().text, "Thaw");
    // Closing the window ends the model itself, so the pointer of the fixture is stale from here
    // until it is set again below. Only the handle may be asked in between.
    Send(VhCloseWindow);
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    // The preferences belong to the application and outlive the model. The default of -1 tells a
    // missing entry apart from a stored 0, which is the value expected for the options.
    const VhDataBase* prefs = application.GetPreferences();
    EXPECT_EQ(VhTestStr(prefs->GetString("AppColorMatch/SrcFile", "")), photo.string());
    EXPECT_EQ(prefs->GetLong("AppColorMatch/Rendering", -1), 1);
    EXPECT_EQ(prefs->GetLong("AppColorMatch/Options", -1), 0);

    // The new model takes the place of the closed one in both fixture members, so that TearDown
    // releases it.
    auto* again = new VhAppColorMatch();
    handle = again->GetHandle();
    model = again;
    again->Open();
    EXPECT_EQ(VhTestStr(again->GetSourceFile().GetFileName()), "kept.tif");
    EXPECT_EQ(VhTestStr(again->GetSourceList().PeekAt(again->GetSourceIndex()).GetFileName()),
              "sRGB.icc");
    EXPECT_EQ(
        VhTestStr(again->GetDestinationList().PeekAt(again->GetDestinationIndex()).GetFileName()),
        "fogra29_qm.icc");
    // The proposed destination is formed again from the restored source name, kept.tif, with the
    // same ending as for a newly loaded image.
    EXPECT_EQ(VhTestStr(again->GetDestinationFile().GetFileName()), "kept_converted.tif");
}

namespace
{
// A six-colour printer profile made by LittleCMS, with a colorant table of the given names (none
// for an empty list); the output kinds read nothing else of it.
void WriteColorMatchSixColorProfile(const fs::path& path, const std::vector<const char*>& names)
{
    // The profile is built from nothing and holds a header, a description and perhaps the colorant
    // names. It has no conversion tables, so it can be listed and selected but not used for a
    // conversion.
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    ASSERT_NE(profile, nullptr);
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSig6colorData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", path.stem().c_str());
    // LittleCMS stores its own copy of what is written as a tag, so the description, and likewise
    // the colorant list below, is freed right after writing.
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    // Without names the tag is left out altogether rather than written empty, which gives the case
    // where the profile does not say what its inks are.
    if (!names.empty())
    {
        cmsNAMEDCOLORLIST* colorants =
            cmsAllocNamedColorList(nullptr, cmsUInt32Number(names.size()), 0, "", "");
        for (const char* name : names)
        {
            // A colorant entry needs a colour beside its name. All get the same one, since the
            // tests tell the profiles apart by the names and their order.
            cmsUInt16Number pcs[3] = {0x8000, 0x8000, 0x8000};
            cmsAppendNamedColor(colorants, name, pcs, nullptr);
        }
        cmsWriteTag(profile, cmsSigColorantTableTag, colorants);
        cmsFreeNamedColorList(colorants);
    }
    EXPECT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
    cmsCloseProfile(profile);
}

// An sRGB to FOGRA29 device link made by LittleCMS.
void WriteColorMatchLink(const fs::path& path)
{
    cmsHPROFILE srgb = cmsOpenProfileFromFile("/usr/share/color/icc/sRGB.icc", "r");
    cmsHPROFILE fogra = cmsOpenProfileFromFile(VH_MEDIUM_PROFILE, "r");
    ASSERT_NE(srgb, nullptr);
    ASSERT_NE(fogra, nullptr);
    // The link can only be made from a working transform, so sRGB to FOGRA29 is set up first, with
    // 8-bit formats and intent 0.
    cmsHTRANSFORM run = cmsCreateTransform(srgb, TYPE_RGB_8, fogra, TYPE_CMYK_8, 0, 0);
    ASSERT_NE(run, nullptr);
    // The two profiles are now merged into one that leads directly from RGB to CMYK. It stands on
    // its own once saved, and no destination profile is needed beside it.
    cmsHPROFILE link = cmsTransform2DeviceLink(run, 3.4, 0);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(cmsSaveProfileToFile(link, path.c_str()));
    cmsCloseProfile(link);
    cmsDeleteTransform(run);
    cmsCloseProfile(fogra);
    cmsCloseProfile(srgb);
}
} // namespace

// The destination profile decides the file kinds: JPEG only for no n-colour output, TIFF unless
// the n-colour output's first colorants are not cyan, magenta, yellow and black; the save dialog
// proposes the source's own kind where it is allowed, else the first allowed one, and offers only
// the allowed filters, the proposed one first.
TEST_F(VhAppColorMatchTest, OutputKindsFollowTheDestinationProfile)
{
    // The new profiles are written into the listed folder first and the update is sent afterwards;
    // in the other order the lists would not contain them.
    WriteColorMatchSixColorProfile(icc / "six_cmyk.icc",
                                   {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"});
    WriteColorMatchSixColorProfile(icc / "six_other.icc",
                                   {"Orange", "Cyan", "Magenta", "Yellow", "Black", "Green"});
    WriteColorMatchSixColorProfile(icc / "six_plain.icc", {});
    Send(VhUpdateICCProfiles);
    struct ColorMatchKindRow
    {
        const char* source;
        const char* profile;
        uint32_t kinds;
        const char* extension;
    };
    // Each kind is one bit: the filter checks below tie bit 6 to *.jpg and bit 7 to *.tif, and bit
    // 3 stands in every row, as *.psd is offered each time. A JPEG source into six_cmyk.icc shows
    // the fallback: its own kind is not allowed, so .tif is proposed. Where the order of the inks
    // is different or unknown, .psd alone remains.
    const ColorMatchKindRow rows[] = {
        {"photo.tif", "fogra29_qm.icc", (1u << 3) | (1u << 6) | (1u << 7), ".tif"},
        {"photo.jpg", "fogra29_qm.icc", (1u << 3) | (1u << 6) | (1u << 7), ".jpg"},
        {"photo.jpg", "six_cmyk.icc", (1u << 3) | (1u << 7), ".tif"},
        {"photo.tif", "six_cmyk.icc", (1u << 3) | (1u << 7), ".tif"},
        {"photo.tif", "six_other.icc", 1u << 3, ".psd"},
        {"photo.jpg", "six_plain.icc", 1u << 3, ".psd"},
    };
    for (const ColorMatchKindRow& row : rows)
    {
        SCOPED_TRACE(std::string(row.source) + " into " + row.profile);
        // Each row loads its image afresh and goes through the FOGRA29 profile first, so the row's
        // profile is a real change of the destination and nothing is left of the row before.
        ChooseSRGBToFogra(row.source);
        const int32_t index = IndexOf(model->GetDestinationList(), row.profile);
        ASSERT_GT(index, 0);
        Send(12305, index);
        EXPECT_EQ(model->GetOutputKinds(), row.kinds);
        // An empty name asks for the save dialog instead of setting a destination. The recorder
        // catches the request and nobody answers it, so no conversion starts here.
        Send(VhColorMatchDstFile, 0, "");
        const auto dialogs = ui.WithCommand(VhSelectSaveFile);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0].target, 0);
        EXPECT_NE(dialogs[0].value1, 0) << "the collector of the reply";
        const std::string& text = dialogs[0].text;
        // The request is one text with fields parted by tabs: something before the first tab that
        // is not checked here, then the proposed name, the filters, and the folder up to the end.
        // Each search starts one past the tab found before.
        const size_t first = text.find('\t');
        const size_t second = text.find('\t', first + 1);
        ASSERT_NE(second, std::string::npos) << text;
        const std::string name = text.substr(first + 1, second - first - 1);
        const size_t third = text.find('\t', second + 1);
        ASSERT_NE(third, std::string::npos) << "the dialog's folder: " << text;
        const std::string filters = text.substr(second + 1, third - second - 1);
        EXPECT_EQ(text.substr(third + 1), folder.string() + "/") << "beside the image";
        EXPECT_EQ(name, std::string("photo_converted") + row.extension);
        // The presence of a filter is compared with the bit of its kind, so a filter too many
        // fails just like a missing one.
        EXPECT_EQ(filters.find("*.jpg") != std::string::npos, (row.kinds & (1u << 6)) != 0);
        EXPECT_EQ(filters.find("*.tif") != std::string::npos, (row.kinds & (1u << 7)) != 0);
        EXPECT_NE(filters.find("*.psd"), std::string::npos);
        // The first filter has its label before the bar and its pattern directly behind it, so the
        // proposed pattern may start no later than one past the first bar. In "TIFF|*.tif" the bar
        // is at 4 and the pattern at 5, which is below 4 + 2.
        EXPECT_LT(filters.find(std::string("*") + row.extension), filters.find('|') + 2)
            << "the proposed kind's filter first: " << filters;
    }
}

// A loaded image starts with the installed profile it carries, not with the first of the list; an
// RGB image without one starts with Adobe RGB, through which the gamut view shows it too.
TEST_F(VhAppColorMatchTest, TheFirstProfileIsTheImagesOwn)
{
    fs::copy_file("/usr/share/color/icc/colord/AdobeRGB1998.icc", icc / "AdobeRGB1998.icc",
                  fs::copy_options::overwrite_existing);
    // The copy's name begins with A_ to put it ahead of the others. A model that simply took the
    // first profile would then pick this one and fail both rows.
    fs::copy_file("/usr/share/color/icc/colord/BestRGB.icc", icc / "A_BestRGB.icc",
                  fs::copy_options::overwrite_existing);
    Send(VhUpdateICCProfiles);
    struct ColorMatchFirstRow
    {
        const char* name;
        bool embed;
        const char* expected;
    };
    const ColorMatchFirstRow rows[] = {
        {"tagged.tif", true, "sRGB.icc"},
        {"untagged.tif", false, "AdobeRGB1998.icc"},
    };
    for (const ColorMatchFirstRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path photo = folder / row.name;
        WriteColorMatchImage(photo, 16, 8, row.embed);
        Send(VhColorMatchSrcFile, 0, photo.string());
        const VhProfileList& list = model->GetSourceList();
        // The list must be longer than the chosen index before the entry at that index is read.
        ASSERT_GT(list.GetCount(), model->GetSourceIndex());
        EXPECT_EQ(VhTestStr(list.PeekAt(model->GetSourceIndex()).GetFileName()), row.expected);
        // A refresh of the lists keeps the user's choice.
        Send(12304, IndexOf(list, "A_BestRGB.icc"));
        Send(VhUpdateICCProfiles);
        EXPECT_EQ(VhTestStr(model->GetSourceList().PeekAt(model->GetSourceIndex()).GetFileName()),
                  "A_BestRGB.icc");
    }
}

// The dialog's answer starts the conversion into the chosen file; Cancel converts nothing.
TEST_F(VhAppColorMatchTest, SaveDialogAnswerStartsTheConversion)
{
    ChooseSRGBToFogra();
    const fs::path chosen = folder / "chosen.tif";
    // Cancel has to come first: both rounds use the same file name, and after a confirmed round
    // the file would exist and prove nothing about Cancel.
    for (const int32_t answer : {0, 1})
    {
        SCOPED_TRACE(answer);
        ui.answer = [&](const VhUIRecorder::Message& message)
        {
            // The dialog request names in value1 the object that waits for the reply. The answer
            // 1006 goes to that handle and not to the model's, with 1 for confirmed or 0 for
            // cancelled and the chosen path as its text.
            if (message.command == VhSelectSaveFile)
                VhCommObject::Broadcast(
                    VhCommMessage(1006, message.value1, answer, VhString(chosen.c_str()), 0));
            return 0;
        };
        Send(VhColorMatchDstFile, 0, "");
        ui.answer = nullptr;
        EXPECT_EQ(fs::exists(chosen), answer == 1);
    }
    EXPECT_EQ(model->GetDestinationFile().GetPath(), VhString(chosen.c_str()));
    int32_t channels = 0;
    // Four channels show that the file holds the converted CMYK image and not a copy of the RGB
    // source.
    ReadColorMatchPixels(chosen, channels);
    EXPECT_EQ(channels, 4);
}

// With a device link selected the destination list is disabled and shows "-"; Start needs only
// the link, whose output space decides the file kinds.
TEST_F(VhAppColorMatchTest, SelectedLinkDisablesTheDestination)
{
    WriteColorMatchLink(icc / "srgb_to_fogra.icc");
    Send(VhUpdateICCProfiles);
    const fs::path photo = folder / "photo.tif";
    WriteColorMatchImage(photo, 32, 24, false);
    Send(VhColorMatchSrcFile, 0, photo.string());
    const int32_t link = IndexOf(model->GetSourceList(), "srgb_to_fogra.icc");
    ASSERT_GT(link, 0);
    Send(12304, link);
    EXPECT_TRUE(model->IsLink());
    // The same three kinds as for the FOGRA29 profile itself, since the link ends in CMYK too.
    EXPECT_EQ(model->GetOutputKinds(), (1u << 3) | (1u << 6) | (1u << 7));
    // UpdateUI is called directly and not through Send, so the old messages have to be cleared by
    // hand.
    ui.messages.clear();
    model->UpdateUI();
    // The starting text differs from both expected answers, so a message that never came is told
    // apart from one with the wrong content.
    std::string destinationText = "(none)";
    std::string destinationState = "(none)", startState = "(none)";
    // A later message overwrites an earlier one, so the final state of each control counts. A
    // 12305 message carries a list index in value1 and the entry's text, while a VhSupportsCommand
    // message carries the command in value1 and "1" or "0" for enabled or disabled.
    for (const VhUIRecorder::Message& message : ui.messages)
    {
        if (message.command == 12305 && message.value1 == model->GetDestinationIndex())
            destinationText = message.text;
        if (message.command == VhSupportsCommand && message.value1 == 12305)
            destinationState = message.text;
        if (message.command == VhSupportsCommand && message.value1 == VhColorMatchStart)
            startState = message.text;
    }
    EXPECT_EQ(destinationText, "-");
    EXPECT_EQ(destinationState, "0");
    EXPECT_EQ(startState, "1");
    // No destination profile was chosen in this test, so the file can only come from the link.
    Send(VhColorMatchStart);
    EXPECT_TRUE(fs::exists(folder / "photo_converted.tif"));
}

namespace
{
// A TIFF of noisy ramps written strip by strip through the engine's writer, with strips of the
// given rows.
void WriteColorMatchStrips(const fs::path& path, int32_t width, int32_t height, VhColorType type,
                           int32_t format, int32_t stripRows, int32_t compression)
{
    VhObjectPtr<VhPixMapTiff> image(new VhPixMapTiff, true);
    image->SetSize(width, height, type, format);
    image->SetCompression(compression);
    image->OpenWrite(VhFileSpec(VhString(path.c_str())));
    // The strip height is set before the first rows are written, because the layout of the file
    // depends on it. WriteRows below is then given one strip at a time.
    image->SetRowsPerStrip(stripRows);
    const int32_t channels = VhColorTypeChannels(type);
    const bool wide = format == VhPixMapFormat16;
    const uint32_t top = wide ? 65535 : 255;
    // The seed follows from the size, so the same row of a test gives the same noise on every run:
    // 1000 x 211 starts from 31211.
    std::mt19937 random(uint32_t(width * 31 + height));
    std::vector<uint16_t> samples;
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < height; y += stripRows)
    {
        // The last strip holds what is left: 211 rows in strips of 7 make 30 full strips and one
        // of a single row.
        const int32_t rows = std::min(stripRows, height - y);
        samples.resize(size_t(rows) * size_t(width) * size_t(channels));
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t x = 0; x < width; ++x)
                for (int32_t c = 0; c < channels; ++c)
                {
                    // Even channels rise from left to right and odd ones from top to bottom, so a
                    // band put in the wrong place shows up. The noise adds up to just under a
                    // sixteenth of the range, 0 to 14 in 8 bits, and min keeps the sum from
                    // passing the top and wrapping to a dark value.
                    const uint32_t ramp = c % 2 == 0 ? uint32_t(x) * top / uint32_t(width)
                                                     : uint32_t(y + r) * top / uint32_t(height);
                    samples[(size_t(r) * size_t(width) + size_t(x)) * size_t(channels) +
                            size_t(c)] =
                        uint16_t(std::min(top, ramp + uint32_t(random() % (top / 16))));
                }
        // The 16-bit samples are passed on as their raw bytes, two each, in the machine's own
        // order. The 8-bit ones are narrowed one by one, which loses nothing because none exceeds
        // 255.
        if (wide)
            bytes.assign(reinterpret_cast<const uint8_t*>(samples.data()),
                         reinterpret_cast<const uint8_t*>(samples.data() + samples.size()));
        else
            bytes.assign(samples.begin(), samples.end());
        image->WriteRows(bytes.data(), y, rows, true);
    }
    image->CloseWrite();
}

// Every sample byte of an image file as the engine reads it.
std::string ColorMatchFileBytes(const fs::path& path)
{
    const VhFileSpec spec(VhString(path.c_str()));
    VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(spec), true);
    image->Read(spec, nullptr);
    // The pixels are copied out between the lock and the unlock, since the pointer belongs to the
    // image and is not to be used afterwards. The string serves as a plain container of bytes,
    // with 16-bit samples taking two.
    const uint8_t* bytes = image->LockDataForRead();
    std::string copy(reinterpret_cast<const char*>(bytes), image->GetDataSize());
    image->UnlockData();
    return copy;
}

// Counts the direct entries of the folder, subfolders included as one each. Taken before and after
// a conversion, it reveals a temporary file of any name.
size_t ColorMatchFileCount(const fs::path& folder)
{
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}
} // namespace

// A TIFF goes to a TIFF strip by strip; a Photoshop destination takes the whole image through
// the conversion of the pixmaps. Both give the same pixels and the same ink saving, over bands
// that end inside the destination's strips, images whose height is no multiple of a strip,
// 8 and 16 bits, LZW and uncompressed, on one processor and on all.
TEST_F(VhAppColorMatchTest, StripsGiveThePixelsOfTheWholeImage)
{
    struct ColorMatchStripsRow
    {
        const char* name;
        VhColorType type;
        int32_t format;
        int32_t width, height, stripRows, compression;
        bool oneProcessor;
    };
    // The heights are chosen against the strips: 1501 rows in strips of 9 are 166 full strips and
    // one of 7 rows. The row with a single strip covers the opposite case, in which there is no
    // inner boundary at all.
    const ColorMatchStripsRow rows[] = {
        {"RGB 8-bit LZW, 7-row strips", VhColorTypeRGB, VhPixMapFormat8, 1000, 211, 7, 5, true},
        {"RGB 8-bit uncompressed, 1-row strips", VhColorTypeRGB, VhPixMapFormat8, 1000, 211, 1, 1,
         true},
        {"RGB 16-bit LZW, 5-row strips", VhColorTypeRGB, VhPixMapFormat16, 700, 153, 5, 5, true},
        {"CMYK 8-bit LZW, 3-row strips", VhColorTypeCMYK, VhPixMapFormat8, 1000, 211, 3, 5, true},
        {"CMYK 16-bit uncompressed, 4-row strips", VhColorTypeCMYK, VhPixMapFormat16, 600, 131, 4,
         1, true},
        {"one strip holds the image", VhColorTypeRGB, VhPixMapFormat8, 300, 77, 77, 5, true},
        {"RGB 8-bit LZW on every processor", VhColorTypeRGB, VhPixMapFormat8, 1500, 1501, 9, 5,
         false},
    };
    for (const ColorMatchStripsRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path source = folder / "strips.tif";
        WriteColorMatchStrips(source, row.width, row.height, row.type, row.format, row.stripRows,
                              row.compression);
        Send(VhColorMatchSrcFile, 0, source.string());
        const bool cmyk = row.type == VhColorTypeCMYK;
        Send(12304, IndexOf(model->GetSourceList(), cmyk ? "fogra29_qm.icc" : "sRGB.icc"));
        Send(12305, IndexOf(model->GetDestinationList(), "fogra29_qm.icc"));
        Send(VhColorMatchRendering, 1);
        std::string statuses[2];
        for (const char* extension : {".tif", ".psd"})
        {
            const bool tiff = std::string(extension) == ".tif";
            Send(VhColorMatchDstFile, 0, (folder / ("out" + std::string(extension))).string());
            // The limit to one processor holds as long as the object exists. It covers Start alone
            // and is lifted by the reset, so that nothing later in the loop runs under it.
            std::optional<VhTestOneProcessor> one;
            if (row.oneProcessor) one.emplace();
            Send(VhColorMatchStart);
            one.reset();
            ASSERT_NE(Last(1000), nullptr);
            statuses[tiff ? 0 : 1] = Last(1000)->text;
        }
        // Each status names its own file; the ink saving is the same.
        const auto ink = [](const std::string& status)
        { return status.substr(std::min(status.find("InkSave"), status.size())); };
        // An RGB source has no ink to compare, so its status lacks the word: find gives npos, min
        // turns that into the length, and both sides become empty. The next line therefore checks
        // that the word is there for CMYK and only for CMYK.
        EXPECT_EQ(ink(statuses[0]), ink(statuses[1]));
        EXPECT_EQ(statuses[0].find("InkSave") != std::string::npos, cmyk) << statuses[0];
        const std::string streamed = ColorMatchFileBytes(folder / "out.tif");
        const std::string whole = ColorMatchFileBytes(folder / "out.psd");
        // The output has four inks whatever the source had: 1000 x 211 x 4 = 844000 bytes in 8
        // bits, and 600 x 131 x 4 x 2 = 628800 in 16 bits, so the depth of the source is kept.
        ASSERT_EQ(streamed.size(), size_t(row.width) * size_t(row.height) * 4 *
                                       (row.format == VhPixMapFormat16 ? 2 : 1));
        // Compared as one truth value, so that a failure prints the message and not hundreds of
        // kilobytes of pixels.
        EXPECT_TRUE(streamed == whole) << "the streamed pixels differ from the whole image's";
    }
}

// A Stop between two bands ends the streamed conversion silently: no new file, an old one as it
// was, and no temporary file left beside it.
TEST_F(VhAppColorMatchTest, StopBetweenStripsLeavesNoFile)
{
    const fs::path source = folder / "long.tif";
    // Strips of 2 rows make 200 of them in 400 rows, so there is a good deal of image left when
    // the second report comes.
    WriteColorMatchStrips(source, 1000, 400, VhColorTypeRGB, VhPixMapFormat8, 2, 5);
    Send(VhColorMatchSrcFile, 0, source.string());
    Send(12304, IndexOf(model->GetSourceList(), "sRGB.icc"));
    Send(12305, IndexOf(model->GetDestinationList(), "fogra29_qm.icc"));
    for (const bool old : {false, true})
    {
        SCOPED_TRACE(old ? "an old file" : "no old file");
        const fs::path destination = folder / "stopped.tif";
        fs::remove(destination);
        if (old) VhWriteTestFile(destination, "old content");
        // Counted after the old file was removed or put in place, so the number to be found again
        // already includes it.
        const size_t files = ColorMatchFileCount(folder);
        Send(VhColorMatchDstFile, 0, destination.string());
        int32_t reports = 0;
        ui.answer = [&](const VhUIRecorder::Message& message)
        {
            // The counter goes up only for progress messages above 0, because the conditions
            // before it are tested first. The Stop is sent with the second of them, and the later
            // check for exactly 2 shows that no further band was reported after it.
            if (message.command == VhColorMatchProgress && message.value1 > 0 && ++reports == 2)
                VhCommObject::Broadcast(
                    VhCommMessage(VhColorMatchStop, handle, 0, VhString(""), 0));
            return 0;
        };
        {
            VhTestOneProcessor one;
            EXPECT_EQ(VhErrorCodeOf([&] { Send(VhColorMatchStart); }), VhCancel);
        }
        ui.answer = nullptr;
        EXPECT_EQ(reports, 2);
        EXPECT_EQ(fs::exists(destination), old);
        if (old)
        {
            // The old content must survive, so the result may not be written over the destination
            // before the conversion has finished.
            EXPECT_EQ(VhReadTestFile(destination), "old content");
        }
        EXPECT_EQ(ColorMatchFileCount(folder), files);
    }
}

namespace
{
// An uncompressed RGB TIFF laid out directory first, as some writers do, so that cutting it short
// keeps the header and loses the last rows.
void WriteColorMatchDirectoryFirst(const fs::path& path, int32_t width, int32_t height)
{
    // The length is given because the mark contains a zero byte, at which a string made from the
    // literal alone would end.
    std::string file = std::string("II*\0", 4);
    // Numbers are written low byte first, as the II at the start of the file announces, whatever
    // the order of the machine.
    const auto u16 = [&](uint32_t v)
    {
        file += char(v & 0xFF);
        file += char(v >> 8);
    };
    const auto u32 = [&](uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // The offsets below follow from this number, so it must match the count of entry calls. The
    // header takes 8 bytes, then come 2 for the count, 10 x 12 for the entries and 4 for the next
    // directory: bits = 134. Three 16-bit values follow, which puts the pixels at data = 140.
    const uint32_t entries = 10;
    const uint32_t bits = 8 + 2 + entries * 12 + 4;
    const uint32_t data = bits + 6;
    // The directory starts directly after the 8-byte header, ahead of the pixels.
    u32(8);
    u16(entries);
    const auto entry = [&](uint32_t tag, uint32_t type, uint32_t count, uint32_t value)
    {
        u16(tag);
        u16(type);
        u32(count);
        // The value field of an entry is 4 bytes wide. A single 16-bit value fills its first half
        // and zeros the rest; otherwise the field takes 32 bits, a value or an offset.
        if (type == 3 && count == 1)
        {
            u16(value);
            u16(0);
        }
        else
            u32(value);
    };
    entry(256, 4, 1, uint32_t(width));
    entry(257, 4, 1, uint32_t(height));
    // Three 16-bit values take 6 bytes and do not fit the field, so the entry points to where they
    // are written after the directory.
    entry(258, 3, 3, bits);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    // One strip covers the whole image: it starts at 140, and the length entered below is width x
    // height x 3, which is 900000 bytes for 1000 x 300.
    entry(273, 4, 1, data);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, uint32_t(height));
    entry(279, 4, 1, uint32_t(width) * uint32_t(height) * 3);
    entry(284, 3, 1, 1);
    // A next offset of zero ends the chain: the file has a single directory. The three values
    // announced at bits have to follow immediately.
    u32(0);
    u16(8);
    u16(8);
    u16(8);
    // The pixels are the last thing in the file, so cutting off its end removes rows and nothing
    // else. The pattern repeats after 251 bytes, which is no multiple of 3.
    for (int64_t i = 0; i < int64_t(width) * height * 3; ++i)
        file += char(i * 7 % 251);
    VhWriteTestFile(path, file);
}
} // namespace

// A source whose rows end early, or that the strip reader cannot read, gives its error on Start
// and writes nothing; its profiles are listed from its header.
TEST_F(VhAppColorMatchTest, UnreadableSourceGivesTheErrorAndNoFile)
{
    struct ColorMatchBrokenRow
    {
        const char* name;
        std::string make;
    };
    const fs::path whole = folder / "whole.tif";
    WriteColorMatchDirectoryFirst(whole, 1000, 300);
    // The first row keeps 8 + 126 + 6 = 140 bytes up to the pixels and 1000 x 180 x 3 = 540000
    // bytes of them, that is 180 of 300 rows. The header goes on promising all 300. The second row
    // has complete pixels but keeps them in tiles instead of strips.
    const std::vector<ColorMatchBrokenRow> rows = {
        {"cut short after 60 % of its rows",
         "head -c " + std::to_string(8 + 126 + 6 + 1000 * 180 * 3) + " " + VhQuoted(whole) + " > " +
             VhQuoted(folder / "broken.tif")},
        {"tiled",
         "tiffcp -t -w 64 -l 64 " + VhQuoted(whole) + " " + VhQuoted(folder / "broken.tif")},
    };
    // The whole file is read in strips as it stands.
    Send(VhColorMatchSrcFile, 0, whole.string());
    Send(12304, IndexOf(model->GetSourceList(), "sRGB.icc"));
    Send(12305, IndexOf(model->GetDestinationList(), "fogra29_qm.icc"));
    Send(VhColorMatchDstFile, 0, (folder / "out.tif").string());
    // The unbroken file has to convert first. That shows the unusual layout is no obstacle, so the
    // errors below come from the damage done to the file.
    Send(VhColorMatchStart);
    ASSERT_TRUE(fs::exists(folder / "out.tif"));
    for (const ColorMatchBrokenRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(VhRunCommand(row.make).status, 0) << row.make;
        // The preview, which reads the whole image, reports the fault already.
        EXPECT_NE(
            VhErrorCodeOf([&] { Send(VhColorMatchSrcFile, 0, (folder / "broken.tif").string()); }),
            0);
        // Unlike a file that is no image, this one becomes the source in spite of the error,
        // because its header could be read. That is what lets Start be tried on it at all.
        ASSERT_GT(model->GetSourceIndex(), 0) << "the header alone lists the profiles";
        Send(12305, IndexOf(model->GetDestinationList(), "fogra29_qm.icc"));
        const fs::path destination = folder / "broken_out.tif";
        Send(VhColorMatchDstFile, 0, destination.string());
        // Counted after broken.tif was made, so a difference can only come from Start.
        const size_t files = ColorMatchFileCount(folder);
        int32_t code = 0;
        {
            VhTestOneProcessor one;
            code = VhErrorCodeOf([&] { Send(VhColorMatchStart); });
        }
        EXPECT_NE(code, 0);
        // A real error is expected here, not the code with which a stopped conversion ends
        // silently.
        EXPECT_NE(code, VhCancel);
        EXPECT_FALSE(fs::exists(destination));
        EXPECT_EQ(ColorMatchFileCount(folder), files);
    }
}

namespace
{
constexpr int32_t kColorMatchLevels = 13;
// Four inks of 13 levels make 13 x 13 x 13 x 13 = 28561 mixes, exactly the pixels of a square with
// a side of 169, so each mix occurs once.
constexpr int32_t kColorMatchLevelsSide = kColorMatchLevels * kColorMatchLevels;

// A CMYK image of every mix of 13 levels of each ink, k x 255 / 12: few of them fall on a link's
// grid nodes, where it is exact.
std::vector<uint8_t> WriteColorMatchLevels(const fs::path& path)
{
    const VhFileSpec spec(VhString(path.c_str()));
    VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(spec), true);
    image->Create(kColorMatchLevelsSide, kColorMatchLevelsSide, VhColorTypeCMYK, VhPixMapFormat8, 0,
                  0);
    std::vector<uint8_t> pixels(size_t(kColorMatchLevelsSide) * kColorMatchLevelsSide * 4);
    // The pixel number is read as four digits in base 13, the lowest going to black, the last
    // channel, and the highest to cyan. Pixel 14 has the digits 0, 0, 1, 1, and a digit of 1
    // becomes 255 / 12 = 21, so the pixel is 0, 0, 21, 21. Digit 12 gives the full 255.
    for (size_t i = 0; i < pixels.size() / 4; ++i)
        for (size_t c = 0, rest = i; c < 4; ++c, rest /= kColorMatchLevels)
            pixels[4 * i + 3 - c] =
                uint8_t(rest % kColorMatchLevels * 255 / (kColorMatchLevels - 1));
    image->SetPixels8(0, 0, kColorMatchLevelsSide, kColorMatchLevelsSide, pixels.data());
    image->Write(spec, nullptr);
    return pixels;
}

// A version-2 printer profile whose colorimetric table LittleCMS samples from another's on 11
// points, as the engine's printer profiles have them.
void WriteElevenPointProfile(const fs::path& from, const fs::path& to)
{
    cmsHPROFILE source = cmsOpenProfileFromFile(from.c_str(), "r");
    ASSERT_NE(source, nullptr);
    cmsHPROFILE lab = cmsCreateLab2Profile(cmsD50_xyY());
    // The optimisation is switched off so that the samples come from the source's own table and
    // not from a coarser one made in between. Lab is taken in its version 2 encoding, to match the
    // version of the profile written below.
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_CMYK_16, lab, TYPE_LabV2_16,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    ASSERT_NE(transform, nullptr);
    cmsPipeline* table = cmsPipelineAlloc(nullptr, 4, 3);
    // With 11 points for each of four inks the grid has 14641 nodes, each holding three Lab
    // values.
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 11, 4, 3, nullptr);
    // LittleCMS calls the function once for each node, with the node's ink values as input, and
    // stores what it writes. The function has to convert to a plain pointer and so captures
    // nothing; the transform reaches it through the cargo argument. Returning 1 lets the sampling
    // go on.
    cmsStageSampleCLut16bit(
        grid,
        [](const cmsUInt16Number* in, cmsUInt16Number* out, void* cargo)
        {
            cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), in, out, 1);
            return 1;
        },
        transform, 0);
    // The pipeline owns the stage from here on, which is why the grid is not freed separately
    // below.
    cmsPipelineInsertStage(table, cmsAT_END, grid);
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "eleven points");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    // The white point is read from the source and belongs to it, so the source has to stay open
    // until the tag is written.
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsReadTag(source, cmsSigMediaWhitePointTag));
    // All three intents get the same table, so it does not matter which one is asked for. There is
    // no table from Lab back to ink, so the profile can serve as a source but not as a
    // destination.
    for (const cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag})
        cmsWriteTag(profile, tag, table);
    EXPECT_TRUE(cmsSaveProfileToFile(profile, to.c_str()));
    cmsCloseProfile(profile);
    cmsMLUfree(description);
    cmsPipelineFree(table);
    cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(source);
}

// Both values are in 8-bit codes, over all samples and not per pixel.
struct ColorMatchCodeErrors
{
    double mean = 0;
    int32_t largest = 0;
};

// The caller has to pass arrays of equal length, as the index runs over the first one and reads
// both. Two empty arrays give a mean of 0, because the divisor is at least 1.
ColorMatchCodeErrors CompareColorMatchCodes(const std::vector<uint8_t>& a,
                                            const std::vector<uint8_t>& b)
{
    ColorMatchCodeErrors errors;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const int32_t d = std::abs(int32_t(a[i]) - int32_t(b[i]));
        errors.mean += d;
        errors.largest = std::max(errors.largest, d);
    }
    errors.mean /= double(std::max<size_t>(a.size(), 1));
    return errors;
}

// LittleCMS's conversion of the pixels, relative colorimetric, with the given flags.
std::vector<uint8_t> ColorMatchLittleCMS(const fs::path& from, const fs::path& to,
                                         const std::vector<uint8_t>& pixels, cmsUInt32Number flags)
{
    cmsHPROFILE source = cmsOpenProfileFromFile(from.c_str(), "r");
    cmsHPROFILE destination = cmsOpenProfileFromFile(to.c_str(), "r");
    cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_CMYK_8, destination, TYPE_CMYK_8,
                                                 INTENT_RELATIVE_COLORIMETRIC, flags);
    // The transform keeps what it needs, so the profiles may be closed as soon as it has been
    // created, even if that failed.
    cmsCloseProfile(source);
    cmsCloseProfile(destination);
    std::vector<uint8_t> result(pixels.size());
    // A failed transform gives zeros in the right number, so the comparison can still run and
    // shows the failure as large errors.
    if (!transform) return result;
    // LittleCMS counts pixels, not samples, hence the division by the four inks.
    cmsDoTransform(transform, pixels.data(), result.data(), cmsUInt32Number(pixels.size() / 4));
    cmsDeleteTransform(transform);
    return result;
}
} // namespace

// CMYK to CMYK, the converted codes keep to LittleCMS's exact conversion (its unoptimised
// transform) as closely as the link's grid allows. The grid follows the source's table: colprof's
// tables of 5 points give links of 17, a table of 11 points a link of 11, whose nodes are the
// table's own and whose cells span the destination's black generation coarsely. The engine
// reads a four-ink table tetrahedral in cyan, magenta and yellow and linear in black, LittleCMS
// linear in cyan, which weighs most on coarse tables. LittleCMS's own 17-point transform is shown
// beside ours.
TEST_F(VhAppColorMatchTest, CMYKToCMYKKeepsToTheExactConversion)
{
    struct ColorMatchAccuracyRow
    {
        const char* name;
        const char* source;
        const char* destination;
        double mean;
        int32_t largest;
    };
    // The limits differ from row to row because the error depends on the tables and on the grid of
    // the link. The last row has the coarsest grid and with 2.0 and 38 the widest limits.
    const ColorMatchAccuracyRow rows[] = {
        {"FOGRA39 to FOGRA29, a 17-point link", "fogra39_v2.icc", "fogra29_v2.icc", 1.5, 28},
        {"FOGRA29 to TR003, a 17-point link", "fogra29_v2.icc", "tr003_v2.icc", 0.85, 10},
        {"an 11-point FOGRA39 to FOGRA29, an 11-point link", "fogra39_11.icc", "fogra29_v2.icc",
         2.0, 38},
    };
    for (const char* name : {"fogra39_v2.icc", "fogra29_v2.icc", "tr003_v2.icc"})
        fs::copy_file(fs::path(VH_LUT_PROFILES_DIR) / name, icc / name,
                      fs::copy_options::overwrite_existing);
    // This reads one of the profiles copied just above, so the copying has to come first, and the
    // lists are refreshed once the new file is there too.
    WriteElevenPointProfile(icc / "fogra39_v2.icc", icc / "fogra39_11.icc");
    VhProfileListMgr::Instance()->SetDirty(true);
    Send(VhUpdateICCProfiles);
    const fs::path source = folder / "levels.tif";
    const std::vector<uint8_t> pixels = WriteColorMatchLevels(source);
    for (const ColorMatchAccuracyRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Send(VhColorMatchSrcFile, 0, source.string());
        const int32_t from = IndexOf(model->GetSourceList(), row.source);
        const int32_t to = IndexOf(model->GetDestinationList(), row.destination);
        ASSERT_GT(from, 0);
        ASSERT_GT(to, 0);
        Send(12304, from);
        Send(12305, to);
        // The value 1 is the same intent that the LittleCMS helper asks for by name; the two have
        // to agree for the comparison to mean anything.
        Send(VhColorMatchRendering, 1);
        const fs::path converted = folder / "levels_converted.tif";
        // All rows write to the same name, so the result of the row before must be gone.
        fs::remove(converted);
        Send(VhColorMatchStart);
        ASSERT_TRUE(fs::exists(converted));
        int32_t channels = 0;
        const std::vector<uint8_t> ours = ReadColorMatchPixels(converted, channels);
        ASSERT_EQ(channels, 4);
        // Equal sizes are a condition of the comparison below, which uses one index for both
        // arrays.
        ASSERT_EQ(ours.size(), pixels.size());
        const std::vector<uint8_t> exact = ColorMatchLittleCMS(
            icc / row.source, icc / row.destination, pixels, cmsFLAGS_NOOPTIMIZE);
        const ColorMatchCodeErrors errors = CompareColorMatchCodes(ours, exact);
        // LittleCMS's usual, optimised transform is measured against the same exact result. Its
        // errors appear in the failure messages as a scale and are not tested themselves.
        const ColorMatchCodeErrors lcms = CompareColorMatchCodes(
            ColorMatchLittleCMS(icc / row.source, icc / row.destination, pixels, 0), exact);
        EXPECT_LE(errors.mean, row.mean) << "LittleCMS's 17 points: " << lcms.mean;
        EXPECT_LE(errors.largest, row.largest) << "LittleCMS's 17 points: " << lcms.largest;
    }
}

// The destination an image starts with is the one a user would choose: the last one used for a
// conversion, else the first CMYK press, and never a grey profile for a colour image, although
// the grey profiles come first in the list.
TEST_F(VhAppColorMatchTest, TheDestinationStartsWithTheLastUsedOrAPressNeverGreyForColour)
{
    // The new names decide the order in the list: A_ puts the grey profile ahead of FOGRA29 and z_
    // puts the second press after it. Taking simply the first entry, or the last, would thus give
    // a wrong answer.
    fs::copy_file("/usr/share/color/icc/Gray.icc", icc / "A_Gray.icc",
                  fs::copy_options::overwrite_existing);
    fs::copy_file("/usr/share/color/icc/ghostscript/ps_cmyk.icc", icc / "z_press.icc",
                  fs::copy_options::overwrite_existing);
    Send(VhUpdateICCProfiles);
    // Looks the model up at each call, so it goes on working after OpenAgain has replaced it.
    const auto destination = [this]
    {
        return VhTestStr(
            model->GetDestinationList().PeekAt(model->GetDestinationIndex()).GetFileName());
    };
    ASSERT_LT(IndexOf(model->GetDestinationList(), "A_Gray.icc"),
              IndexOf(model->GetDestinationList(), "fogra29_qm.icc"));

    // A first image, nothing used before.
    const fs::path rgb = folder / "rgb.tif";
    WriteColorMatchImage(rgb, 16, 8, true);
    Send(VhColorMatchSrcFile, 0, rgb.string());
    EXPECT_EQ(destination(), "fogra29_qm.icc");

    struct ColorMatchDefaultRow
    {
        const char* name;
        VhColorType image;
        const char* lastUsed;
        const char* expected;
    };
    // A remembered profile is used if it is still listed and suits the image; otherwise the first
    // press is chosen. Grey is kept for a grey image when it was used last, but a grey image alone
    // does not lead to it.
    const ColorMatchDefaultRow rows[] = {
        {"an RGB image, nothing used before", VhColorTypeRGB, "", "fogra29_qm.icc"},
        {"an RGB image after a grey conversion", VhColorTypeRGB, "A_Gray.icc", "fogra29_qm.icc"},
        {"an RGB image after an RGB conversion", VhColorTypeRGB, "sRGB.icc", "sRGB.icc"},
        {"the second press used last", VhColorTypeRGB, "z_press.icc", "z_press.icc"},
        {"a profile used last that is gone", VhColorTypeRGB, "gone.icc", "fogra29_qm.icc"},
        {"a CMYK image", VhColorTypeCMYK, "", "fogra29_qm.icc"},
        {"a grey image after a grey conversion", VhColorTypeGray, "A_Gray.icc", "A_Gray.icc"},
        {"a grey image, nothing used before", VhColorTypeGray, "", "fogra29_qm.icc"},
    };
    for (const ColorMatchDefaultRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path image = folder / "image.tif";
        WriteColorMatchImage(image, 16, 8, false, row.image);
        VhDataBase* prefs = application.GetPreferences();
        // The new model reads these entries when it opens, so they must be in place before
        // OpenAgain. The profile is stored with its full path.
        prefs->SetString("AppColorMatch/SrcFile", VhString(image.c_str()));
        prefs->SetString("AppColorMatch/Profile2",
                         *row.lastUsed ? VhString((icc / row.lastUsed).c_str()) : VhString());
        OpenAgain();
        EXPECT_EQ(destination(), row.expected);
    }

    // A conversion is remembered at once: the next window starts with its destination.
    Send(VhColorMatchSrcFile, 0, rgb.string());
    Send(12305, IndexOf(model->GetDestinationList(), "z_press.icc"));
    Send(VhColorMatchDstFile, 0, (folder / "pressed.tif").string());
    Send(VhColorMatchStart);
    ASSERT_TRUE(fs::exists(folder / "pressed.tif"));
    OpenAgain();
    EXPECT_EQ(destination(), "z_press.icc");
}

// A destination that is the source image itself, by its own path, another path, a symbolic or a
// hard link, is refused when it is picked and again on Start, before anything is written: the
// image and its links stay as they were. Another file is converted.
TEST_F(VhAppColorMatchTest, TheSourceImageIsNeverItsOwnDestination)
{
    const fs::path photo = ChooseSRGBToFogra();
    // The bytes of the file are kept, since any rewriting of the source, even with the same
    // pixels, would count as damage.
    const std::string original = VhReadTestFile(photo);
    // The folder must exist for the path through "sub" and back to lead to the image.
    fs::create_directories(folder / "sub");
    fs::create_symlink(photo, folder / "link.tif");
    fs::create_hard_link(photo, folder / "hard.tif");
    struct ColorMatchSameFileRow
    {
        const char* name;
        fs::path destination;
    };
    const ColorMatchSameFileRow rows[] = {
        {"its own path", photo},
        {"another path to it", folder / "sub" / ".." / "photo.tif"},
        {"a symbolic link to it", folder / "link.tif"},
        {"a hard link to it", folder / "hard.tif"},
    };
    // The destination that was proposed with the image. Each refused choice has to leave it in
    // place.
    const VhString before = model->GetDestinationFile().GetPath();
    for (const ColorMatchSameFileRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Counted in each round after the links have been made, so they are part of the number.
        const size_t files = ColorMatchFileCount(folder);
        // Typed in, and answered by the save dialog.
        const VhError typed =
            VhErrorOf([&] { Send(VhColorMatchDstFile, 0, row.destination.string()); });
        EXPECT_EQ(typed.GetCode(), VhFileAccessErr);
        EXPECT_TRUE(VhTestContains(typed.GetText(), "is the image being converted"))
            << typed.GetText();
        EXPECT_TRUE(VhTestContains(typed.GetText(), row.destination.string())) << typed.GetText();
        // The dialog's reply takes the same path as a confirmed choice, with 1 as its answer. The
        // refusal raised while that reply is handled has to come back through the Send that opened
        // the dialog.
        ui.answer = [&](const VhUIRecorder::Message& message)
        {
            if (message.command == VhSelectSaveFile)
                VhCommObject::Broadcast(
                    VhCommMessage(1006, message.value1, 1, VhString(row.destination.c_str()), 0));
            return 0;
        };
        EXPECT_EQ(VhErrorCodeOf([&] { Send(VhColorMatchDstFile, 0, ""); }), VhFileAccessErr);
        ui.answer = nullptr;
        EXPECT_EQ(model->GetDestinationFile().GetPath(), before);
        EXPECT_EQ(VhReadTestFile(photo), original);
        EXPECT_EQ(ColorMatchFileCount(folder), files);
    }
    EXPECT_TRUE(fs::is_symlink(folder / "link.tif"));
    // The image and hard.tif share one file. Had the image been replaced by a new file of the same
    // name, the count would have dropped to 1.
    EXPECT_EQ(fs::hard_link_count(photo), 2u);

    // A destination that became a link to the image after it was chosen: Start refuses it.
    const fs::path later = folder / "later.tif";
    // The name is free at this moment, so the choice is accepted. The link made afterwards can be
    // noticed only by a second check on Start.
    Send(VhColorMatchDstFile, 0, later.string());
    fs::create_hard_link(photo, later);
    EXPECT_EQ(VhErrorCodeOf([&] { Send(VhColorMatchStart); }), VhFileAccessErr);
    EXPECT_EQ(VhReadTestFile(photo), original);
    // Removes one name of the shared file and leaves the image itself. The chosen destination is
    // still set, so the next Start goes to the same path and now succeeds.
    fs::remove(later);

    Send(VhColorMatchStart);
    EXPECT_TRUE(fs::exists(later));
    EXPECT_EQ(VhReadTestFile(photo), original);
}
