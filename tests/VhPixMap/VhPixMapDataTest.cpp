/*
 * Runs the memory store and the file store through the same lock, read and write sequences and
 * expects the same bytes or error codes, then checks what is particular to each. Access goes
 * through one lock at a time: a lock call returns a pointer to the requested range, and Unlock
 * must follow before the next lock or byte copy. The file store keeps the last locked range as a
 * window in memory and writes it to its temporary file when another range is needed, so several
 * tests move the window on purpose to force file traffic.
 */
#include "VhPixMapData.h"

#include "VhError.h"
#include "VhGlobalData.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace
{
using Store = VhObjectPtr<VhPixMapData>;

// A fill from 0 up is the byte that unwritten parts read as; -1 asks for no fill.
Store NewStore(bool file, uint64_t size, int32_t fill)
{
    VhPixMapData* store = file ? static_cast<VhPixMapData*>(new VhPixMapDataFile)
                               : static_cast<VhPixMapData*>(new VhPixMapDataMem);
    Store held(store, true);
    store->Allocate(size, fill);
    return held;
}

std::string Read(VhPixMapData& store, uint64_t offset, uint64_t length)
{
    // The bytes are copied out before Unlock, since the pointer is good only while the lock is
    // held. If LockRead throws, no lock was taken and there is nothing to release.
    const uint8_t* bytes = store.LockRead(offset, length);
    std::string out(reinterpret_cast<const char*>(bytes), length);
    store.Unlock();
    return out;
}

void Write(VhPixMapData& store, uint64_t offset, const std::string& bytes)
{
    uint8_t* target = store.LockWrite(offset, bytes.size());
    std::copy(bytes.begin(), bytes.end(), target);
    store.Unlock();
}

// The pattern repeats after 50 bytes, so bytes 0 and 50 are equal, while a shift by any smaller
// distance shows up in a comparison.
std::string Counting(size_t n, char first)
{
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = char(first + i % 50);
    return out;
}
} // namespace

TEST(VhPixMapData, LockAndWindowCasesHoldOnBothStores)
{
    struct Row
    {
        const char* name;
        uint64_t size;
        int32_t fill;
        // What the steps leave to compare, or the error they end in.
        std::function<std::string(VhPixMapData&)> steps;
        // With 0 the steps must succeed and their result is compared; with any other code the
        // result is ignored.
        int32_t code;
        std::string expected;
        // Only the file store keeps unwritten bytes apart; the memory store leaves them as they
        // come.
        bool fileOnly;
    };
    const std::string hundred = Counting(100, 'a');
    const Row rows[] = {
        {"fill byte", 10, 0x41, [](VhPixMapData& s) { return Read(s, 0, 10); }, 0, "AAAAAAAAAA",
         false},
        {"write then read back", 300, 0,
         [&](VhPixMapData& s)
         {
             // Reading at 200 pushes the written range out of the file store's window, so the
             // second read has to fetch it back from the file.
             Write(s, 0, hundred);
             return Read(s, 200, 100) + Read(s, 0, 100);
         },
         0, std::string(100, '\0') + hundred, false},
        {"read of unwritten bytes without fill", 300, -1,
         [&](VhPixMapData& s)
         {
             Write(s, 0, hundred);
             return Read(s, 200, 100);
         },
         VhFileReadFailed, "", true},
        {"written bytes survive a failed read", 300, -1,
         [&](VhPixMapData& s)
         {
             Write(s, 0, hundred);
             // The failing read is swallowed here. It must leave neither a lock behind nor the
             // first 100 bytes lost.
             VhErrorCodeOf([&] { Read(s, 200, 100); });
             return Read(s, 0, 100);
         },
         0, hundred, true},
        {"gap before the written rows gets the fill", 40, 7,
         [](VhPixMapData& s)
         {
             // Writing at 20 first leaves bytes 0 to 19 untouched. The later write covers byte 0
             // alone, so 1 to 19 and 23 to 39 must still show the fill.
             Write(s, 20, "xyz");
             Write(s, 0, "q");
             return Read(s, 0, 40);
         },
         0, "q" + std::string(19, '\7') + "xyz" + std::string(17, '\7'), false},
        {"gap without fill is zeros", 30, -1,
         [](VhPixMapData& s)
         {
             // All 30 bytes are written first, so the five read from 10 are abc and two of the
             // earlier z bytes.
             Write(s, 0, std::string(30, 'z'));
             Write(s, 10, "abc");
             Write(s, 0, "q");
             return Read(s, 10, 5);
         },
         0, "abczz", false},
        {"update keeps the other bytes", 10, 0x2E,
         [](VhPixMapData& s)
         {
             // Index 1 counts from the start of the locked range, so this changes byte 3 of the
             // store. The other three locked bytes must already hold their old values.
             s.LockUpdate(2, 4)[1] = '!';
             s.Unlock();
             return Read(s, 0, 10);
         },
         0, "...!......", false},
        {"ReadBytes and WriteBytes", 20, 0,
         [](VhPixMapData& s)
         {
             s.WriteBytes("hello", 15, 5);
             // Five bytes go into six zeroed ones, which leaves the terminator for the string
             // built below.
             char out[6] = {};
             s.ReadBytes(out, 15, 5);
             return std::string(out);
         },
         0, "hello", false},
        {"second lock", 10, 0,
         [](VhPixMapData& s)
         {
             s.LockRead(0, 10);
             // Even a read inside the range already locked for reading is refused: locks do not
             // nest.
             s.LockRead(0, 1);
             return std::string();
         },
         VhGeneralErr, "", false},
        {"lock after unlock", 10, 0x30,
         [](VhPixMapData& s)
         {
             s.LockRead(0, 10);
             s.Unlock();
             return Read(s, 9, 1);
         },
         0, "0", false},
        {"range past the end", 10, 0, [](VhPixMapData& s) { return Read(s, 5, 6); }, VhGeneralErr,
         "", false},
        {"range wrapping around", 10, 0, [](VhPixMapData& s) { return Read(s, 5, ~uint64_t(0)); },
         VhGeneralErr, "", false},
        {"bytes copy while locked", 10, 0,
         [](VhPixMapData& s)
         {
             char out[2];
             // ReadBytes is refused while this lock is held, although its range is within the
             // store.
             s.LockWrite(0, 1);
             s.ReadBytes(out, 0, 2);
             return std::string();
         },
         VhGeneralErr, "", false},
        {"empty store", 0, 0, [](VhPixMapData& s) { return Read(s, 0, 1); }, VhGeneralErr, "",
         false},
    };
    for (const Row& row : rows)
        for (const bool file : {false, true})
        {
            if (row.fileOnly && !file) continue;
            SCOPED_TRACE(std::string(row.name) + (file ? " (file)" : " (memory)"));
            // Each row gets a fresh store, because some rows end with a lock still held.
            // Allocation sits outside the error check, so a failure there cannot pass for the code
            // a row expects.
            Store store = NewStore(file, row.size, row.fill);
            std::string result;
            EXPECT_EQ(VhErrorCodeOf([&] { result = row.steps(*store); }), row.code);
            if (row.code == 0)
            {
                EXPECT_EQ(result, row.expected);
            }
        }
}

TEST(VhPixMapData, TheFileWindowIsReusedWithoutReadingTheFile)
{
    VhObjectPtr<VhPixMapDataFile> store(new VhPixMapDataFile, true);
    store->Allocate(1000, -1);
    const std::string hundred = Counting(100, 'A');
    uint8_t* window = store->LockWrite(0, 100);
    std::copy(hundred.begin(), hundred.end(), window);
    store->Unlock();
    // Both reads lie inside the window of bytes 0 to 99, so they are served from memory and the
    // two counters stay at 0.
    EXPECT_EQ(Read(*store, 0, 50), hundred.substr(0, 50));
    EXPECT_EQ(Read(*store, 60, 3), hundred.substr(60, 3));
    EXPECT_EQ(store->GetCacheReadCount(), 0u);
    EXPECT_EQ(store->GetCacheWriteCount(), 0u);

    // Moving on writes the window back once; its rows then come back from the file.
    Write(*store, 500, "z");
    EXPECT_EQ(store->GetCacheWriteCount(), 100u);
    // This read evicts the one-byte window at 500. The file ends at 100 by then, so 400 bytes of
    // padding and the z are written, bringing the count from 100 to 501 more than that, 601.
    EXPECT_EQ(Read(*store, 0, 100), hundred);
    EXPECT_EQ(store->GetCacheReadCount(), 100u);
    // The gap from the end of the file to byte 500 counts as written.
    EXPECT_EQ(store->GetCacheWriteCount(), 100u + 400u + 1u);
}

TEST(VhPixMapData, MemoryStoresRefuseFourGibibytesAndKeepTheirBlock)
{
    Store store = NewStore(false, 10, 0x41);
    // The refusal must come before the old block is given up, as size and content are checked
    // afterwards.
    EXPECT_EQ(VhErrorCodeOf([&] { store->Allocate(uint64_t(1) << 32, 0); }), VhMemFullErr);
    EXPECT_EQ(store->GetSize(), 10u);
    EXPECT_EQ(Read(*store, 0, 10), "AAAAAAAAAA");

    // A file store holds any size, but no window of 4 GiB.
    Store file = NewStore(true, uint64_t(5) << 32, 0);
    EXPECT_EQ(VhErrorCodeOf([&] { file->LockRead(0, uint64_t(1) << 32); }), VhMemFullErr);
    // The last two bytes of 20 GiB read as fill though nothing was written, and the refused lock
    // above has not left the store locked.
    EXPECT_EQ(Read(*file, (uint64_t(5) << 32) - 2, 2), std::string(2, '\0'));
}

TEST(VhPixMapData, ClassQueriesAnswerForTheBase)
{
    Store memory = NewStore(false, 1, 0);
    Store file = NewStore(true, 1, 0);
    EXPECT_STREQ(memory->ClassName(), "VhPixMapDataMem");
    EXPECT_STREQ(file->ClassName(), "VhPixMapDataFile");
    EXPECT_EQ(memory->CastTo("VhPixMapData"), memory.Get());
    EXPECT_EQ(file->CastTo("VhPixMapData"), file.Get());
    EXPECT_EQ(memory->CastTo("VhPixMapDataFile"), nullptr);
}

TEST(VhPixMapData, TemporaryFilesGoWithTheStoreUnlessKept)
{
    namespace fs = std::filesystem;
    for (const bool keep : {false, true})
    {
        SCOPED_TRACE(keep ? "kept" : "deleted");
        // The setting is global, so it is set before the store exists and reset after the loop.
        VhGlobalDataSetBool("KeepTempFiles", keep);
        fs::path first;
        fs::path second;
        {
            VhObjectPtr<VhPixMapDataFile> store(new VhPixMapDataFile, true);
            store->Allocate(64, 0);
            first = store->GetFileSpec().GetPath().CStr();
            EXPECT_EQ(first.filename().string().rfind("_VhTMPF_PIXMAP", 0), 0u);
            Write(*store, 0, "abc");
            // Moving to byte 32 sends abc to the file, while the d stays in the window. The next
            // Allocate discards it, which is why the first file is 3 bytes long and not 33.
            Write(*store, 32, "d");
            // A new size starts a new, empty file and lets the old one go; the unwritten window
            // goes with it.
            store->Allocate(8, 0);
            second = store->GetFileSpec().GetPath().CStr();
            EXPECT_EQ(fs::file_size(second), 0u);
            if (keep)
            {
                EXPECT_EQ(fs::file_size(first), 3u);
            }
            else if (second != first)
            {
                // Checked only for differing paths, since a deleted file's name may be used again
                // for the second one.
                EXPECT_FALSE(fs::exists(first));
            }
        }
        // The store has gone out of scope here, so its own cleanup has already run.
        EXPECT_EQ(fs::exists(second), keep);
        // Removing a path that no longer exists is not an error, so this serves both passes.
        fs::remove(first);
        fs::remove(second);
    }
    VhGlobalDataReset();
}
