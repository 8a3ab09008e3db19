/*
 * Exercises the base transform class and the reference-holding transforms built on it, using small
 * transforms whose answers can be worked out by hand. CountingTrafo drives the vector, matrix and
 * parameter tests. InvertingTrafo drives the buffer tests, where ApplyBuffer8 and ApplyBuffer16
 * end in its plane methods with one pointer and one step per channel. The holder tests follow
 * reference counts: an object made with new starts with one reference, which is either adopted by
 * a holder or released by the test. In the last tests a setter must run before its user, because
 * the user answers the vector the setter last recorded in it.
 */
#include "VhDataBase.h"
#include "VhError.h"
#include "VhProgress.h"
#include "VhRecordingProgress.h"
#include "VhTestSupport.h"
#include "VhTestVector.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
constexpr VhColorType TrafoTypeXYZ = VhMakeColorType('X', 'Y', 'Z', ' ');
constexpr VhColorType TrafoTypeRGB = VhMakeColorType('R', 'G', 'B', ' ');

// Doubles every value, appends the input size, answers XYZ, and counts its calls.
class CountingTrafo : public VhTrafo
{
public:
    int32_t calls = 0;
    int32_t initCalls = 0;
    // Milliseconds the first call sleeps, which lets a test push a matrix run past the progress
    // interval; 0 means no delay.
    int32_t sleepOnFirstMs = 0;
    bool failOnNegative = false;

    VhColorType GetDstType(VhColorType) const override { return TrafoTypeXYZ; }
    VhVector Apply(const VhVector& in) override
    {
        // The count is taken before the throw below, so a failing call is counted too, and the old
        // value 0 picks out the first call.
        if (calls++ == 0 && sleepOnFirstMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepOnFirstMs));
        if (failOnNegative && in.GetValue(0) < 0) VH_THROW(VhDivZero);
        // A negative first value gives one value more, so outputs differ in size.
        const int32_t n = in.GetSize() + (in.GetValue(0) < 0 ? 1 : 0);
        VhVector out(n, TrafoTypeXYZ);
        for (int32_t i = 0; i < in.GetSize(); ++i)
            out[i] = 2 * in.GetValue(i);
        return out;
    }
    void InitParams() override
    {
        ++initCalls;
        // This runs inside the lazy setup of the parameters, so setting a value here must not
        // start InitParams again, or the two would call each other without end.
        SetParam(3, "default");
    }
};

// Inverts every sample of its channels, walking the planes as a buffer implementation must.
class InvertingTrafo : public VhTrafo
{
public:
    InvertingTrafo(int32_t src, int32_t dst) : m_Src(src), m_Dst(dst) {}
    int32_t GetSrcDim() const override { return m_Src; }
    int32_t GetDstDim(int32_t) const override { return m_Dst; }
    bool Supports8Bit() const override { return true; }
    bool Supports16Bit() const override { return true; }
    void ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                      const int32_t* srcSteps, const int32_t* dstSteps, VhProgress*) override
    {
        // The last argument is the largest sample value, so inverting maps 0 to 255 and 255 to 0.
        Walk<uint8_t>(count, src, dst, srcSteps, dstSteps, 255);
    }
    void ApplyPlanes16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                       const int32_t* srcSteps, const int32_t* dstSteps, VhProgress*) override
    {
        Walk<uint16_t>(count, src, dst, srcSteps, dstSteps, 65535);
    }

private:
    // Destination channel j takes 'top' minus source channel j mod the source count.
    template <typename T>
    void Walk(int32_t count, const T* const* src, T* const* dst, const int32_t* srcSteps,
              const int32_t* dstSteps, int32_t top)
    {
        // The pointer arrays are read-only to this method, so it advances copies of them and
        // leaves the caller's arrays as they were.
        std::vector<const T*> s(src, src + m_Src);
        std::vector<T*> d(dst, dst + m_Dst);
        for (int32_t p = 0; p < count; ++p)
        {
            // A whole source pixel is read before any channel is written, so source and
            // destination may be the same buffer even when a later channel reuses an earlier
            // source channel.
            std::vector<T> values(m_Src);
            for (int32_t i = 0; i < m_Src; ++i)
            {
                values[i] = *s[i];
                // Steps count samples of T, not bytes. With three channels and one extra per
                // pixel, a step of 4 jumps over the extra sample.
                s[i] += srcSteps[i];
            }
            // With 3 sources and 4 destinations, channel 3 takes source 3 % 3 = 0 and so repeats
            // channel 0.
            for (int32_t j = 0; j < m_Dst; ++j)
            {
                *d[j] = static_cast<T>(top - values[j % m_Src]);
                d[j] += dstSteps[j];
            }
        }
    }

    int32_t m_Src;
    int32_t m_Dst;
};

// A held object whose count has already run down to 0 elsewhere.
class ExhaustedTrafo : public VhTrafo
{
public:
    int32_t GetRefCount() const override { return 0; }
    void Retain() override {}
    // Only counts the call and deletes nothing, so the object can live on the stack while a holder
    // believes it owns a reference.
    void Release() override { ++releases; }
    int32_t releases = 0;
};

// Reports its own destruction through a caller's flag, which must outlive the object.
class DeletionFlagTrafo : public VhTrafo
{
public:
    explicit DeletionFlagTrafo(bool* deleted) : m_Deleted(deleted) {}
    ~DeletionFlagTrafo() override { *m_Deleted = true; }

private:
    bool* m_Deleted;
};
} // namespace

// Without overrides a transform is the identity: it passes on values, size and type, and gives 0
// for a source side it does not fix. CastTo finds the class itself and its base by name, and gives
// null for a derived class.
TEST(VhTrafo, BaseAnswers)
{
    VhTrafo trafo;
    EXPECT_TRUE(trafo.IsValid());
    EXPECT_EQ(trafo.GetSrcDim(), 0);
    EXPECT_EQ(trafo.GetDstDim(5), 5);
    EXPECT_EQ(trafo.GetSrcType(), 0);
    EXPECT_EQ(trafo.GetDstType(TrafoTypeRGB), TrafoTypeRGB);
    EXPECT_STREQ(trafo.ClassName(), "VhTrafo");
    EXPECT_EQ(trafo.CastTo("VhTrafo"), &trafo);
    EXPECT_EQ(trafo.CastTo("VhObject"), &trafo);
    EXPECT_EQ(trafo.CastTo("VhRefTrafo"), nullptr);
    EXPECT_FALSE(trafo.Supports8Bit());
    EXPECT_FALSE(trafo.Supports16Bit());
    const VhVector in = VhTestVector({1, 2, 3}, TrafoTypeRGB);
    const VhVector out = trafo.Apply(in);
    EXPECT_TRUE(VhVectorsEqual(out, in));
    EXPECT_EQ(out.GetType(), TrafoTypeRGB);
}

TEST(VhTrafo, ApplyMatrixAppliesOncePerRunOfEqualColumns)
{
    struct Row
    {
        const char* name;
        std::vector<double> columns; // one-channel samples
        int32_t expectedCalls;
    };
    const Row rows[] = {
        {"all equal", {0.5, 0.5, 0.5, 0.5}, 1},
        {"runs", {0.1, 0.1, 0.2, 0.2, 0.1}, 3},
        {"all distinct", {0.1, 0.2, 0.3}, 3},
        // +0 and -0 are different bit patterns.
        {"signed zeros", {0.0, -0.0, 0.0}, 3},
        {"one column", {0.7}, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int32_t n = static_cast<int32_t>(row.columns.size());
        VhMatrix in(1, n, TrafoTypeRGB);
        for (int32_t i = 0; i < n; ++i)
            in(0, i) = row.columns[i];
        CountingTrafo trafo;
        const VhMatrix out = trafo.ApplyMatrix(in);
        // Only neighbouring columns are compared: in the "runs" row the last 0.1 equals the first
        // two but follows 0.2, so it costs a third call.
        EXPECT_EQ(trafo.calls, row.expectedCalls);
        ASSERT_EQ(out.GetRows(), 1);
        ASSERT_EQ(out.GetCols(), n);
        EXPECT_EQ(out.GetType(), TrafoTypeXYZ);
        // Columns that were answered without a call of their own must still hold the doubled
        // value.
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(out(0, i), 2 * row.columns[i]);
    }
}

// With no column there is no output vector to size the result by, so the three input rows do not
// carry over. The type still comes from GetDstType, and the progress still ends at 1.0.
TEST(VhTrafo, ApplyMatrixOfNoColumns)
{
    CountingTrafo trafo;
    RecordingProgress progress;
    const VhMatrix out = trafo.ApplyMatrix(VhMatrix(3, 0, TrafoTypeRGB), &progress);
    EXPECT_EQ(out.GetRows(), 0);
    EXPECT_EQ(out.GetCols(), 0);
    EXPECT_EQ(out.GetType(), TrafoTypeXYZ);
    EXPECT_EQ(trafo.calls, 0);
    EXPECT_EQ(progress.fractions, std::vector<double>{1.0});
}

TEST(VhTrafo, ApplyMatrixProgress)
{
    VhMatrix in(1, 3);
    in.SetValues(1, 3, 0.1, 0.2, 0.3);

    CountingTrafo fast;
    RecordingProgress quick;
    fast.ApplyMatrix(in, &quick);
    EXPECT_EQ(quick.fractions, std::vector<double>{1.0});

    // The first sample takes longer than the reporting interval, so the second one reports.
    CountingTrafo slow;
    slow.sleepOnFirstMs = 260;
    RecordingProgress reported;
    slow.ApplyMatrix(in, &reported);
    // Reports depend on elapsed time, so only a lower bound on their number is checked, along with
    // the first and last values.
    ASSERT_GE(reported.fractions.size(), 2u);
    EXPECT_EQ(reported.fractions.front(), 0.5);
    EXPECT_EQ(reported.fractions.back(), 1.0);
}

TEST(VhTrafo, ApplyMatrixErrors)
{
    VhMatrix in(1, 3);
    in.SetValues(1, 3, 0.1, -0.2, 0.3);
    CountingTrafo sizes;
    // The first column gives one value and the negative second one gives two, which cannot share a
    // matrix, so the run fails.
    EXPECT_EQ(VhErrorCodeOf([&] { sizes.ApplyMatrix(in); }), VhIndexError);

    CountingTrafo failing;
    failing.failOnNegative = true;
    RecordingProgress progress;
    EXPECT_EQ(VhErrorCodeOf([&] { failing.ApplyMatrix(in, &progress); }), VhDivZero);
    // A run that throws must not report completion, so even the final 1.0 is absent.
    EXPECT_TRUE(progress.fractions.empty());
}

TEST(VhTrafo, DataHolders)
{
    CountingTrafo trafo;
    VhVector out;
    trafo.ApplyData(VhTestVector({1, 2}), out);
    EXPECT_TRUE(VhVectorsEqual(out, VhTestVector({2, 4})));
    EXPECT_EQ(out.GetType(), TrafoTypeXYZ);

    VhMatrix in(2, 2);
    in.SetValues(2, 2, 1.0, 2.0, 3.0, 4.0);
    VhMatrix result;
    trafo.ApplyMatrixData(in, result);
    VhMatrix expected(2, 2);
    expected.SetValues(2, 2, 2.0, 4.0, 6.0, 8.0);
    EXPECT_TRUE(VhMatricesEqual(result, expected));
}

TEST(VhTrafo, ParametersComeLazilyFromInitParams)
{
    CountingTrafo trafo;
    // Construction alone must not ask for the defaults; the first access does.
    EXPECT_EQ(trafo.initCalls, 0);
    EXPECT_EQ(trafo.GetParam(3), "default");
    // An id without a value reads as an empty text, and asking for it does not run InitParams a
    // second time.
    EXPECT_EQ(trafo.GetParam(7), "");
    EXPECT_EQ(trafo.initCalls, 1);

    // A value set before any read overwrites the default of the same id.
    CountingTrafo other;
    other.SetParam(3, "mine");
    EXPECT_EQ(other.GetParam(3), "mine");
    EXPECT_EQ(other.initCalls, 1);
    other.SetParam(-4, "negative id");
    EXPECT_EQ(other.GetParam(-4), "negative id");
    EXPECT_EQ(other.initCalls, 1);

    // A transform without defaults answers empty texts until something is set.
    VhTrafo plain;
    EXPECT_EQ(plain.GetParam(7), "");
    plain.SetParam(7, "x");
    EXPECT_EQ(plain.GetParam(7), "x");

    // Copies carry their own parameters.
    VhTrafo copy(plain);
    copy.SetParam(7, "y");
    EXPECT_EQ(plain.GetParam(7), "x");
    EXPECT_EQ(copy.GetParam(7), "y");
    // Assignment carries the parameters over as well, replacing the "x" that was set before.
    plain = copy;
    EXPECT_EQ(plain.GetParam(7), "y");
}

// Threads that share a transform may read its parameters at once: the defaults are made once,
// and every thread sees them.
TEST(VhTrafo, ParametersReadOnManyThreadsAtOnceAreMadeOnce)
{
    constexpr int Threads = 8;
    for (int round = 0; round < 50; ++round)
    {
        // Only the first read of a transform can race to make the defaults, so each round needs a
        // fresh one.
        CountingTrafo trafo;
        std::atomic<int> waiting{Threads};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back(
                [&]
                {
                    --waiting;
                    // Each thread spins until all eight have arrived, so the first reads fall as
                    // close together as possible. Without this, early threads could finish before
                    // later ones start.
                    while (waiting.load() > 0)
                        std::this_thread::yield();
                    if (!(trafo.GetParam(3) == VhString("default"))) ++wrong;
                });
        for (std::thread& thread : threads)
            thread.join();
        // The counter is a plain integer; reading it is sound here because all threads have been
        // joined.
        EXPECT_EQ(trafo.initCalls, 1);
        EXPECT_EQ(wrong.load(), 0);
    }
}

TEST(VhTrafo, WriteAndReadParams)
{
    VhDataBase db;
    CountingTrafo counting;
    counting.WriteParams(db);
    // CountingTrafo does not override its class name, so the base name is what gets written.
    EXPECT_EQ(db.GetString("Type", ""), "VhTrafo");

    VhSetRefVectorTrafo setter(nullptr, false);
    // The same database is used again, so this write has to replace the earlier "Type" entry.
    setter.WriteParams(db);
    EXPECT_EQ(db.GetString("Type", ""), "VhRefTrafo");

    VhDataBase empty;
    EXPECT_NO_THROW(counting.ReadParams(empty));
}

TEST(VhTrafo, Buffer8LeavesExtraBytesAlone)
{
    // Three colour channels and an alpha byte, converted in place.
    uint8_t pixels[] = {10, 20, 30, 77, 0, 255, 128, 99, 1, 2, 3, 200};
    InvertingTrafo trafo(3, 3);
    // The last two arguments are the extra samples per pixel in source and destination. Here each
    // pixel spans 3 + 1 = 4 bytes: 10 becomes 255 - 10 = 245, while the alpha byte 77 stays.
    trafo.ApplyBuffer8(3, pixels, pixels, 1, 1);
    const uint8_t expected[] = {245, 235, 225, 77, 255, 0, 127, 99, 254, 253, 252, 200};
    EXPECT_EQ(0, std::memcmp(pixels, expected, sizeof pixels));

    // Different counts and extras on the two sides: RGB to four channels plus two extras.
    const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    uint8_t out[12];
    // The fill pattern makes a write to the extras visible; zeros could hide one that stores 0.
    std::memset(out, 0xAA, sizeof out);
    InvertingTrafo widen(3, 4);
    widen.ApplyBuffer8(2, rgb, out, 0, 2);
    const uint8_t widened[] = {254, 253, 252, 254, 0xAA, 0xAA, 251, 250, 249, 251, 0xAA, 0xAA};
    EXPECT_EQ(0, std::memcmp(out, widened, sizeof out));
}

TEST(VhTrafo, Buffer16LeavesExtraSamplesAlone)
{
    uint16_t pixels[] = {1000, 2000, 65535, 4321, 0, 1, 2, 9999};
    InvertingTrafo trafo(3, 3);
    trafo.ApplyBuffer16(2, pixels, pixels, 1, 1);
    // Inversion is against 65535, so 1000 becomes 64535. The extras count 16-bit samples, and 4321
    // and 9999 keep their values.
    const uint16_t expected[] = {64535, 63535, 0, 4321, 65535, 65534, 65533, 9999};
    EXPECT_EQ(0, std::memcmp(pixels, expected, sizeof pixels));
}

TEST(VhTrafo, BufferChannelLimit)
{
    struct Row
    {
        const char* name;
        int32_t src;
        int32_t dst;
        int32_t code;
    };
    const Row rows[] = {
        {"64 on both sides", 64, 64, 0},
        {"65 inputs", 65, 3, VhBufferTooSmall},
        {"65 outputs", 3, 65, VhBufferTooSmall},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        InvertingTrafo trafo(row.src, row.dst);
        // One pixel without extras needs exactly as many samples as there are channels.
        std::vector<uint8_t> in8(row.src, 7);
        std::vector<uint8_t> out8(row.dst, 1);
        std::vector<uint16_t> in16(row.src, 7);
        std::vector<uint16_t> out16(row.dst, 1);
        EXPECT_EQ(VhErrorCodeOf([&] { trafo.ApplyBuffer8(1, in8.data(), out8.data(), 0, 0); }),
                  row.code);
        EXPECT_EQ(VhErrorCodeOf([&] { trafo.ApplyBuffer16(1, in16.data(), out16.data(), 0, 0); }),
                  row.code);
        // Refused buffers are not touched.
        const uint8_t first8 = row.code ? 1 : 248;
        const uint16_t first16 = row.code ? 1 : 65528;
        EXPECT_EQ(out8[0], first8);
        EXPECT_EQ(out16[0], first16);
    }
}

// A transform that supports neither sample depth refuses both buffer calls with an error instead
// of copying the input.
TEST(VhTrafo, BufferWithoutPlanePath)
{
    VhTrafo trafo;
    uint8_t b8[4] = {};
    uint16_t b16[4] = {};
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.ApplyBuffer8(1, b8, b8, 0, 0); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.ApplyBuffer16(1, b16, b16, 0, 0); }), VhUndefProc);
}

TEST(VhRefTrafo, HoldsItsTransformByTheAdoptRule)
{
    auto* kept = new CountingTrafo();
    {
        VhRefTrafo holder(kept, false);
        // Passing false makes the holder retain a reference of its own beside the test's; passing
        // true, as further down, hands over the caller's reference without raising the count.
        EXPECT_EQ(kept->GetRefCount(), 2);
        EXPECT_EQ(holder.GetRefTrafo(), kept);
        EXPECT_EQ(holder.CastTo("VhTrafo"), &holder);
        EXPECT_EQ(holder.CastTo("VhRefTrafo"), &holder);
        EXPECT_STREQ(holder.ClassName(), "VhRefTrafo");

        // Setting the same transform again keeps one reference.
        holder.SetRefTrafo(kept, false);
        EXPECT_EQ(kept->GetRefCount(), 2);

        bool deleted = false;
        holder.SetRefTrafo(new DeletionFlagTrafo(&deleted), true);
        EXPECT_EQ(kept->GetRefCount(), 1);
        EXPECT_FALSE(deleted);
        // The holder had the only reference to the flag transform, so letting go of it must delete
        // it at once.
        holder.SetRefTrafo(nullptr, false);
        EXPECT_TRUE(deleted);
        EXPECT_EQ(holder.GetRefTrafo(), nullptr);

        holder.SetRefTrafo(kept, true);
        EXPECT_EQ(kept->GetRefCount(), 1);
        // The adopting call above gave the test's only reference to the holder. This takes a new
        // one, raising the count to 2, so that the transform survives the holder's destruction at
        // the end of the block.
        kept->Retain();
    }
    EXPECT_EQ(kept->GetRefCount(), 1);
    kept->Release();

    VhRefTrafo vectors;
    EXPECT_EQ(vectors.GetRefVector().GetSize(), 0);
    vectors.SetRefVector(VhTestVector({1, 2}, TrafoTypeRGB));
    EXPECT_TRUE(VhVectorsEqual(vectors.GetRefVector(), VhTestVector({1, 2})));
    EXPECT_EQ(vectors.GetRefVector().GetType(), TrafoTypeRGB);
}

TEST(VhRefTrafo, ExhaustedHeldTransform)
{
    ExhaustedTrafo exhausted;
    // Replacing it is an error the caller sees; the new transform is stored all the same.
    auto* holder = new VhRefTrafo(&exhausted, true);
    EXPECT_EQ(VhErrorCodeOf([&] { holder->SetRefTrafo(nullptr, false); }), VhPtrInvalid);
    // The error is raised although the replacement took place, so a caller that catches it finds
    // the new value in the holder.
    EXPECT_EQ(holder->GetRefTrafo(), nullptr);
    holder->Release();

    // The destructor only logs it.
    holder = new VhRefTrafo(&exhausted, true);
    // Clears the last error, which the failed replacement above may have set, so the code read
    // below can only come from the destructor.
    VhError::GetLastError() = VhError();
    EXPECT_NO_THROW(holder->Release());
    EXPECT_EQ(VhError::GetLastError().GetCode(), VhPtrInvalid);
    // Neither path may call Release on an object whose count is already 0.
    EXPECT_EQ(exhausted.releases, 0);
}

TEST(VhSetRefVectorTrafo, RecordsItsInputInTheUser)
{
    auto* user = new VhUseRefVectorTrafo();
    // The user's reference vector is empty until something passes the setter.
    EXPECT_EQ(user->GetDstDim(0), 0);
    EXPECT_EQ(user->Apply(VhTestVector({9})).GetSize(), 0);
    // The column count of the input is kept even though each column comes out empty.
    const VhMatrix none = user->ApplyMatrix(VhMatrix(2, 3));
    EXPECT_EQ(none.GetRows(), 0);
    EXPECT_EQ(none.GetCols(), 3);

    // The setter adopts the user's only reference, so the raw pointer stays usable for as long as
    // the setter lives.
    VhSetRefVectorTrafo setter(user, true);
    // Parameter 1 reads "0" on both sides once a transform is referenced; a setter without one
    // reads "1".
    EXPECT_EQ(setter.GetParam(1), "0");
    EXPECT_EQ(user->GetParam(1), "0");
    EXPECT_EQ(setter.GetSrcDim(), 0);

    const VhVector in = VhTestVector({0.25, 0.5, 0.75}, TrafoTypeRGB);
    const VhVector passed = setter.Apply(in);
    EXPECT_TRUE(VhVectorsEqual(passed, in));
    EXPECT_EQ(passed.GetType(), TrafoTypeRGB);

    EXPECT_EQ(user->GetSrcDim(), 0);
    EXPECT_EQ(user->GetSrcType(), 0);
    // Count and type now come from the recorded vector, whatever type the caller passes in.
    EXPECT_EQ(user->GetDstDim(0), 3);
    EXPECT_EQ(user->GetDstType(TrafoTypeXYZ), TrafoTypeRGB);
    // The four ones are ignored: the answer is the recorded three-value vector with its own type.
    const VhVector used = user->Apply(VhTestVector({1, 1, 1, 1}, TrafoTypeXYZ));
    EXPECT_TRUE(VhVectorsEqual(used, in));
    EXPECT_EQ(used.GetType(), TrafoTypeRGB);
}

TEST(VhSetRefVectorTrafo, FollowsItsReferencedTransform)
{
    VhSetRefVectorTrafo setter(nullptr, false);
    EXPECT_EQ(setter.GetSrcDim(), 0);
    // With nothing referenced, counts and types are 0 whatever is asked, yet Apply still passes
    // its input through.
    EXPECT_EQ(setter.GetDstDim(4), 0);
    EXPECT_EQ(setter.GetSrcType(), 0);
    EXPECT_EQ(setter.GetDstType(TrafoTypeXYZ), 0);
    EXPECT_EQ(setter.GetParam(1), "1");
    EXPECT_TRUE(VhVectorsEqual(setter.Apply(VhTestVector({3, 4})), VhTestVector({3, 4})));

    // A referenced transform that is no VhRefTrafo gets no vector but sets counts and types.
    auto* buffer = new InvertingTrafo(4, 2);
    setter.SetRefTrafo(buffer, true);
    EXPECT_EQ(setter.GetParam(1), "0");
    EXPECT_EQ(buffer->GetParam(1), "0");
    EXPECT_EQ(setter.GetSrcDim(), 4);
    // The setter hands its input on unchanged, so its output count is the referenced transform's
    // source count 4, not that transform's output count 2.
    EXPECT_EQ(setter.GetDstDim(0), 4);
    // The two values pass although the source count is 4, so Apply does not enforce the count.
    EXPECT_TRUE(VhVectorsEqual(setter.Apply(VhTestVector({3, 4})), VhTestVector({3, 4})));

    setter.SetRefTrafo(nullptr, false);
    EXPECT_EQ(setter.GetParam(1), "1");
}
