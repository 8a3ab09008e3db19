/*
 * Describes the engine's C interface once, as a macro list, and turns it into prototypes at the
 * end of the header. VH_ENGINE_API_LIST produces nothing by itself: whoever expands it hands in
 * four macros, one for each result kind, and each row is passed to the macro of its kind. A
 * typical caller makes a handle with a New function, fills it from files, memory or sample
 * callbacks, runs the work and gives the handle back to the matching Free function. Failures reach
 * the caller as codes, zeros or null pointers, since exceptions have no place in a C interface.
 */
#pragma once

/* The colour engine's flat interface: plain C types and opaque handles, so that the plug-in, the
   windows and C programs share one description. The list below is the table's order; each row
   names the result kind, the function, its parameters, the argument names and what a call through
   an empty table entry answers. */

#include <stdint.h>

#ifdef __cplusplus
/* C linkage keeps the function names free of C++ decoration, so that C programs can link to them
   and a plug-in can find them by their plain names. A C compiler does not know this syntax, hence
   the test for __cplusplus around both the opening and the closing brace. The block also encloses
   the callback types, which C callers have to supply. Only declarations that are valid in both
   languages may stand between the braces, and no overloads, since two functions with C linkage
   cannot share a name. */
extern "C"
{
#endif

    /* The handle types are all plain void pointers, so the compiler accepts a profiler where a
       trafo is expected and gives no warning. Callers have to keep the kinds apart themselves,
       because an implementation casts the pointer straight back to its own class. Profilers come
       from VhNewVhProfilerRef or VhNewMixProfilerRef; the list has a single function for freeing
       them, VhFreeVhProfilerRef. Data, trafo and options are set on the handle before
       VhCalcProfile or VhSaveProfile is called. */
    typedef void* VhProfilerRef;
    /* Stands for a file wherever the interface needs one; the correction functions, for example,
       cast it to VhFileSpec and take its path. VhName2FileSpec leads from a path text to a handle,
       while VhFileSpec2Name and VhFileSpec2FullName lead back to text and are given the size of
       the caller's buffer. Several rows take more than one of these handles, such as
       VhLinkProfiles with link, source and destination. All of them have the same type, so swapped
       arguments compile without complaint. */
    typedef void* VhFileSpecRef;
    /* A profile held as an object, in contrast to one named by a file spec. Some operations exist
       for both: VhConcatICCProfiles takes an array of file specs, VhConcatICCProfileRefs an array
       of these handles. VhReadProfile and VhReadProfileFromMemory fill a handle, and VhCalcProfile
       takes one as well. VhWriteProfileToMemory writes into a buffer supplied by the caller and
       has a separate result for the size, unlike VhCorrectionWriteToMemory, which hands out a
       block that the caller must free. */
    typedef void* VhICCProfileRef;
    /* One type serves for several kinds of object: linearizations, 8 and 16 bit links, their MC
       variants, custom and exception trafos. The type does not show which kind a handle is, so it
       has to go to the functions of its own family, for instance a handle from VhNewVhLink8Ref to
       VhLink8Match and not to VhLink16Match. Linearizations, both link sizes and general trafos
       each have a Free function of their own. Functions with a parameter named out deliver the new
       handle through that pointer and use the return value for the code. */
    typedef void* VhTrafoRef;
    /* Points to an ABXMeasurementCorrection. The usual order is to create it, add sets with
       VhCorrectionSetData or VhCorrectionReadData, give options and commands through
       VhDoCorrection, read or write the result, and free it. Options last from call to call:
       "SmoothAmount" with "30" followed by "Smooth" runs the tool with 30, while "Smooth" alone
       uses 50. To read samples back, ask VhCorrectionGetDataInfo for the channel counts first, so
       that the buffers for VhCorrectionGetDataSample are large enough. */
    typedef void* VhCorrectionRef;

    /* value in per mille of maximum; a non-zero answer aborts the work with that code. */
    typedef int32_t (*VhProgressFunc)(int32_t value, int32_t maximum, void* userData);
    /* Fills values[0 .. channels - 1] with sample index and answers 0, or non-zero to end the set.
     */
    typedef int32_t (*VhSampleFunc)(int32_t index, double* values, void* userData);
    /* Computes one colour for a trafo made by VhNewCustomTrafoRef. The call carries no channel
       counts: these are fixed by srcDim and dstDim when the trafo is created, and the function has
       to keep to the same numbers when it reads in and writes out. Whatever else it needs must
       come through userData, which therefore has to outlive the trafo, not just the call that
       created it. */
    typedef int32_t (*VhTrafoFunc)(const double* in, double* out, void* userData);

    /* Colour samples: the engine asks for samples 0, 1, 2 ... through sampleFunc. */
    struct VhVectorDataSet
    {
        /* Tells in which colour space the samples are given. It is a plain int32_t and not an
           enum, because the size of an enum may differ between compilers, and the layout of this
           struct has to be the same on both sides of the interface. The number of samples is not
           part of the struct; functions take it as a separate count. Where a device and a measured
           set are passed together, one count covers both, and sample i of one belongs to sample i
           of the other. */
        int32_t type;
        /* Supplies the samples one at a time, so the caller need not copy its data into a layout
           chosen by the engine. With a count of 3 the engine asks for indexes 0, 1 and 2, unless a
           non-zero answer ends the set sooner. The function is not told how many channels to
           write; it has to know that from the colour space it announced in type. Since it is
           called from inside the engine, a C++ implementation should not let exceptions escape
           from it. */
        VhSampleFunc sampleFunc;
        /* Passed along with each call of sampleFunc. C function pointers cannot carry any state,
           so this is the way for a callback to find its data without global variables. The engine
           has no knowledge of what it points to and cannot free it; the caller keeps ownership and
           must keep the object alive for as long as the set is in use. The progress and trafo
           callbacks have the same last parameter for the same purpose. */
        void* userData;
    };
#ifndef __cplusplus
    /* In C a struct tag is not a type name by itself, so this typedef permits the short form that
       C++ offers anyway. The rows of the list still write "struct VhVectorDataSet", which both
       languages accept, and C++ sources may drop the word "struct" in their definitions because
       the type is the same. */
    typedef struct VhVectorDataSet VhVectorDataSet;
#endif

/* Kinds: INT answers a code (a caught VhError gives its code, anything else 2); VALUE answers a
   number (0 when anything is thrown); PTR answers a pointer (null when anything is thrown); VOID
   answers nothing. */
#define VH_ENGINE_API_LIST(INT, VALUE, PTR, VOID)                                                  \
    PTR(VhProfilerRef, VhNewVhProfilerRef, (void), ())                                             \
    VOID(VhFreeVhProfilerRef, (VhProfilerRef profiler), (profiler))                                \
    INT(VhSetProfilerData,                                                                         \
        (VhProfilerRef profiler, int32_t count, const struct VhVectorDataSet* device,              \
         const struct VhVectorDataSet* measured),                                                  \
        (profiler, count, device, measured), 1)                                                    \
    INT(VhSetProfilerTrafo, (VhProfilerRef profiler, VhTrafoRef trafo), (profiler, trafo), 1)      \
    INT(VhSaveProfile,                                                                             \
        (VhProfilerRef profiler, VhFileSpecRef spec, VhProgressFunc progress, void* userData),     \
        (profiler, spec, progress, userData), 1)                                                   \
    INT(VhCalcProfile,                                                                             \
        (VhProfilerRef profiler, VhICCProfileRef profile, VhProgressFunc progress,                 \
         void* userData),                                                                          \
        (profiler, profile, progress, userData), 1)                                                \
    INT(VhSetProfilerOption, (VhProfilerRef profiler, const char* key, const char* value),         \
        (profiler, key, value), 1)                                                                 \
    INT(VhGetProfilerOption, (VhProfilerRef profiler, const char* key, char* answer),              \
        (profiler, key, answer), 1)                                                                \
    INT(VhSetOptionProfile, (VhProfilerRef profiler, const char* key, VhICCProfileRef profile),    \
        (profiler, key, profile), 1)                                                               \
    INT(VhImportProfilerOptions, (VhProfilerRef profiler, VhFileSpecRef spec), (profiler, spec),   \
        1)                                                                                         \
    INT(VhExportProfilerOptions, (VhProfilerRef profiler, VhFileSpecRef spec), (profiler, spec),   \
        1)                                                                                         \
    PTR(void*, VhGetProfilerSeparation, (VhProfilerRef profiler, int32_t flags),                   \
        (profiler, flags))                                                                         \
    INT(VhLinkProfiles2Trafo,                                                                      \
        (VhTrafoRef * out, VhFileSpecRef source, VhFileSpecRef destination, int32_t intent,        \
         int32_t linkType),                                                                        \
        (out, source, destination, intent, linkType), 1)                                           \
    INT(VhLinkProfiles,                                                                            \
        (VhFileSpecRef link, VhFileSpecRef source, VhFileSpecRef destination, int32_t gridPoints,  \
         int32_t intent, int32_t linkType, VhProgressFunc progress, void* userData),               \
        (link, source, destination, gridPoints, intent, linkType, progress, userData), 1)          \
    INT(VhLinkProfilesEx,                                                                          \
        (VhFileSpecRef link, VhFileSpecRef source, VhFileSpecRef destination, int32_t count,       \
         const struct VhVectorDataSet* sourceDevice, const struct VhVectorDataSet* set2,           \
         const struct VhVectorDataSet* set3, int32_t gridPoints, int32_t intent,                   \
         VhProgressFunc progress, void* userData),                                                 \
        (link, source, destination, count, sourceDevice, set2, set3, gridPoints, intent, progress, \
         userData),                                                                                \
        1)                                                                                         \
    PTR(struct VhVectorDataSet*, VhInitVectorDataSet,                                              \
        (struct VhVectorDataSet * set, int32_t type, VhSampleFunc sample, void* userData),         \
        (set, type, sample, userData))                                                             \
    INT(VhAmbriskSetOption, (const char* key, const char* value), (key, value), 1)                 \
    INT(VhGetICCProfileTrafo,                                                                      \
        (VhTrafoRef * out, VhICCProfileRef profile, int32_t toPCS, int32_t intent),                \
        (out, profile, toPCS, intent), 1)                                                          \
    INT(VhConcatICCProfiles,                                                                       \
        (VhTrafoRef * out, int32_t count, const VhFileSpecRef* specs, const int32_t* intents),     \
        (out, count, specs, intents), 1)                                                           \
    INT(VhConcatICCProfileRefs,                                                                    \
        (VhTrafoRef * out, int32_t count, const VhICCProfileRef* profiles,                         \
         const int32_t* intents),                                                                  \
        (out, count, profiles, intents), 1)                                                        \
    INT(VhConcatICCProfilesEx,                                                                     \
        (VhTrafoRef * out, int32_t srcType, int32_t dstType, int32_t count,                        \
         const VhFileSpecRef* specs, const int32_t* intents),                                      \
        (out, srcType, dstType, count, specs, intents), 1)                                         \
    PTR(VhFileSpecRef, VhNewFileSpecRef, (void), ())                                               \
    VOID(VhFreeFileSpecRef, (VhFileSpecRef spec), (spec))                                          \
    PTR(VhFileSpecRef, VhName2FileSpec, (VhFileSpecRef spec, const char* path), (spec, path))      \
    VOID(VhFileSpec2Name, (VhFileSpecRef spec, char* out, int32_t size), (spec, out, size))        \
    VOID(VhFileSpec2FullName, (VhFileSpecRef spec, char* out, int32_t size), (spec, out, size))    \
    PTR(VhFileSpecRef, VhFSSpec2FileSpec, (void* system, VhFileSpecRef spec), (system, spec))      \
    PTR(VhICCProfileRef, VhNewICCProfileRef, (void), ())                                           \
    VOID(VhFreeICCProfileRef, (VhICCProfileRef profile), (profile))                                \
    INT(VhReadProfile, (VhICCProfileRef profile, VhFileSpecRef spec), (profile, spec), 1)          \
    INT(VhWriteProfile, (VhICCProfileRef profile, VhFileSpecRef spec, int32_t flags),              \
        (profile, spec, flags), 1)                                                                 \
    INT(VhWriteProfileToMemory,                                                                    \
        (VhICCProfileRef profile, void* buffer, uint32_t size, uint32_t* written),                 \
        (profile, buffer, size, written), 1)                                                       \
    INT(VhReadProfileFromMemory, (VhICCProfileRef profile, const void* data, int32_t size),        \
        (profile, data, size), 1)                                                                  \
    PTR(VhTrafoRef, VhNewVhLinearizationRef, (void), ())                                           \
    VOID(VhFreeVhLinearizationRef, (VhTrafoRef trafo), (trafo))                                    \
    INT(VhCalcLinearization,                                                                       \
        (VhTrafoRef trafo, int32_t count, const struct VhVectorDataSet* device,                    \
         const struct VhVectorDataSet* measured, const double* limits),                            \
        (trafo, count, device, measured, limits), 1)                                               \
    INT(VhCalcReferenceLinearization,                                                              \
        (VhTrafoRef trafo, int32_t count, const struct VhVectorDataSet* device,                    \
         const struct VhVectorDataSet* measured, int32_t refCount,                                 \
         const struct VhVectorDataSet* refDevice, const struct VhVectorDataSet* refMeasured),      \
        (trafo, count, device, measured, refCount, refDevice, refMeasured), 1)                     \
    INT(VhCalcGrayBalance,                                                                         \
        (VhTrafoRef trafo, int32_t count, const struct VhVectorDataSet* device,                    \
         const struct VhVectorDataSet* measured),                                                  \
        (trafo, count, device, measured), 1)                                                       \
    INT(VhAdjustGrayBalance,                                                                       \
        (VhTrafoRef trafo, int32_t count, const struct VhVectorDataSet* device,                    \
         const struct VhVectorDataSet* measured),                                                  \
        (trafo, count, device, measured), 1)                                                       \
    INT(VhLimitSlope, (VhTrafoRef trafo, double minimumFactor, double maximumFactor),              \
        (trafo, minimumFactor, maximumFactor), 1)                                                  \
    PTR(VhTrafoRef, VhNewVhLink8Ref, (void), ())                                                   \
    VOID(VhFreeVhLink8Ref, (VhTrafoRef link), (link))                                              \
    INT(VhColorTrafo2Link8, (VhTrafoRef link, VhTrafoRef trafo, int32_t gridPower),                \
        (link, trafo, gridPower), 0)                                                               \
    INT(VhLink8Match,                                                                              \
        (VhTrafoRef link, int32_t count, const void* src, void* dst, int32_t srcStride,            \
         int32_t dstStride, VhProgressFunc progress, void* userData),                              \
        (link, count, src, dst, srcStride, dstStride, progress, userData), 1)                      \
    INT(VhLink8MatchPlanes,                                                                        \
        (VhTrafoRef link, int32_t count, const void* const* srcPlanes, void* const* dstPlanes,     \
         int32_t srcStride, int32_t dstStride, VhProgressFunc progress, void* userData),           \
        (link, count, srcPlanes, dstPlanes, srcStride, dstStride, progress, userData), 1)          \
    INT(VhSaveLink8, (VhTrafoRef link, VhFileSpecRef spec), (link, spec), 1)                       \
    INT(VhLoadLink8, (VhTrafoRef link, VhFileSpecRef spec), (link, spec), 1)                       \
    INT(VhSaveLink8ToMemory, (VhTrafoRef link, void* buffer, uint32_t size, uint32_t* written),    \
        (link, buffer, size, written), 1)                                                          \
    INT(VhLoadLink8FromMemory, (VhTrafoRef link, const void* data, int32_t size),                  \
        (link, data, size), 1)                                                                     \
    PTR(VhTrafoRef, VhNewVhLink16Ref, (void), ())                                                  \
    VOID(VhFreeVhLink16Ref, (VhTrafoRef link), (link))                                             \
    INT(VhColorTrafo2Link16, (VhTrafoRef link, VhTrafoRef trafo, int32_t gridPower),               \
        (link, trafo, gridPower), 1)                                                               \
    INT(VhLink16Match,                                                                             \
        (VhTrafoRef link, int32_t count, const void* src, void* dst, int32_t srcStride,            \
         int32_t dstStride, VhProgressFunc progress, void* userData),                              \
        (link, count, src, dst, srcStride, dstStride, progress, userData), 1)                      \
    INT(VhLink16MatchPlanes,                                                                       \
        (VhTrafoRef link, int32_t count, const void* const* srcPlanes, void* const* dstPlanes,     \
         int32_t srcStride, int32_t dstStride, VhProgressFunc progress, void* userData),           \
        (link, count, srcPlanes, dstPlanes, srcStride, dstStride, progress, userData), 1)          \
    INT(VhSaveLink16, (VhTrafoRef link, VhFileSpecRef spec), (link, spec), 1)                      \
    INT(VhLoadLink16, (VhTrafoRef link, VhFileSpecRef spec), (link, spec), 1)                      \
    INT(VhSaveLink16ToMemory, (VhTrafoRef link, void* buffer, uint32_t size, uint32_t* written),   \
        (link, buffer, size, written), 1)                                                          \
    INT(VhLoadLink16FromMemory, (VhTrafoRef link, const void* data, int32_t size),                 \
        (link, data, size), 1)                                                                     \
    PTR(VhTrafoRef, VhNewVhMCLink8Ref, (void), ())                                                 \
    INT(VhDLProfiles2MCLink8,                                                                      \
        (VhTrafoRef link, int32_t count, const VhFileSpecRef* specs, const int32_t* gridPowers),   \
        (link, count, specs, gridPowers), 1)                                                       \
    INT(VhDLTrafos2MCLink8,                                                                        \
        (VhTrafoRef link, int32_t count, const VhTrafoRef* trafos, const int32_t* gridPowers),     \
        (link, count, trafos, gridPowers), 1)                                                      \
    PTR(VhTrafoRef, VhNewVhMCLink16Ref, (void), ())                                                \
    INT(VhDLProfiles2MCLink16,                                                                     \
        (VhTrafoRef link, int32_t count, const VhFileSpecRef* specs, const int32_t* gridPowers),   \
        (link, count, specs, gridPowers), 1)                                                       \
    INT(VhDLTrafos2MCLink16,                                                                       \
        (VhTrafoRef link, int32_t count, const VhTrafoRef* trafos, const int32_t* gridPowers),     \
        (link, count, trafos, gridPowers), 1)                                                      \
    PTR(VhProfilerRef, VhNewMixProfilerRef, (void), ())                                            \
    INT(VhSetMixProfilerProfile, (VhProfilerRef profiler, VhFileSpecRef spec), (profiler, spec),   \
        1)                                                                                         \
    PTR(VhTrafoRef, VhNewVhTrafoRef, (void), ())                                                   \
    PTR(VhTrafoRef, VhNewCustomTrafoRef,                                                           \
        (int32_t srcDim, int32_t dstDim, int32_t srcType, int32_t dstType, VhTrafoFunc func,       \
         void* userData),                                                                          \
        (srcDim, dstDim, srcType, dstType, func, userData))                                        \
    VOID(VhFreeVhTrafoRef, (VhTrafoRef trafo), (trafo))                                            \
    PTR(VhTrafoRef, VhConcatenateTrafos,                                                           \
        (VhTrafoRef t1, VhTrafoRef t2, VhTrafoRef t3, VhTrafoRef t4, VhTrafoRef t5,                \
         VhTrafoRef t6),                                                                           \
        (t1, t2, t3, t4, t5, t6))                                                                  \
    VALUE(VhGetTrafoSrcDim, (VhTrafoRef trafo), (trafo))                                           \
    VALUE(VhGetTrafoDstDim, (VhTrafoRef trafo), (trafo))                                           \
    VALUE(VhGetTrafoSrcType, (VhTrafoRef trafo), (trafo))                                          \
    VALUE(VhGetTrafoDstType, (VhTrafoRef trafo), (trafo))                                          \
    INT(VhDoTrafo, (VhTrafoRef trafo, const double* in, double* out), (trafo, in, out), 1)         \
    PTR(VhTrafoRef, VhNewExceptionTrafoRef,                                                        \
        (VhTrafoRef trafo, int32_t flags, double tolerancePercent, const char* definitions),       \
        (trafo, flags, tolerancePercent, definitions))                                             \
    INT(VhSetTrafoOption, (VhTrafoRef trafo, const char* key, const char* value),                  \
        (trafo, key, value), 0)                                                                    \
    INT(VhGetProfileOption,                                                                        \
        (VhICCProfileRef profile, const char* key, char* answer, int32_t size),                    \
        (profile, key, answer, size), 0)                                                           \
    INT(VhSetProfileOption, (VhICCProfileRef profile, const char* key, const char* value),         \
        (profile, key, value), 0)                                                                  \
    PTR(VhCorrectionRef, VhNewVhCorrectionRef, (void), ())                                         \
    VOID(VhFreeVhCorrectionRef, (VhCorrectionRef correction), (correction))                        \
    INT(VhCorrectionSetData,                                                                       \
        (VhCorrectionRef correction, int32_t count, const struct VhVectorDataSet* device,          \
         const struct VhVectorDataSet* measured),                                                  \
        (correction, count, device, measured), 1)                                                  \
    INT(VhCorrectionGetDataInfo,                                                                   \
        (VhCorrectionRef correction, int32_t * sampleCount, int32_t * deviceChannels,              \
         int32_t * measuredChannels, int32_t * deviceType, int32_t * measuredType),                \
        (correction, sampleCount, deviceChannels, measuredChannels, deviceType, measuredType), 1)  \
    INT(VhCorrectionGetDataSample,                                                                 \
        (VhCorrectionRef correction, int32_t index, int32_t deviceSize, int32_t measuredSize,      \
         double* deviceValues, double* measuredValues),                                            \
        (correction, index, deviceSize, measuredSize, deviceValues, measuredValues), 1)            \
    INT(VhCorrectionReadData, (VhCorrectionRef correction, VhFileSpecRef spec),                    \
        (correction, spec), 1)                                                                     \
    INT(VhCorrectionWriteData, (VhCorrectionRef correction, VhFileSpecRef spec),                   \
        (correction, spec), 1)                                                                     \
    PTR(void*, VhCorrectionWriteToMemory, (VhCorrectionRef correction, int32_t * size),            \
        (correction, size))                                                                        \
    INT(VhDoCorrection,                                                                            \
        (VhCorrectionRef correction, const char* keyword, const char* value,                       \
         VhProgressFunc progress, void* userData),                                                 \
        (correction, keyword, value, progress, userData), 1)                                       \
    PTR(void*, VhNewMemory, (int32_t size), (size))                                                \
    VOID(VhFreeMemory, (void* block), (block))

    /* Entry 41 has no call operation and no built-in; it is bound from a plug-in only. */
    typedef int32_t (*VhLimitSlopeExFunc)(VhTrafoRef trafo, double limit, int32_t flags);

/* The built-in implementations: C linkage, hidden outside the engine. */
#define VH_DECLARE_INT(name, params, args, empty) int32_t name params;
/* VALUE rows return the same C type as INT rows but remain a separate kind, because the number is
   the result itself: a 0 from VhGetTrafoSrcDim means failure, not success. They also have one
   argument less. Only INT rows name the answer of an empty table entry, and it is not the same
   everywhere: VhDoCorrection has 1, whereas VhColorTrafo2Link8, VhSetTrafoOption,
   VhGetProfileOption and VhSetProfileOption have 0. A 0 from one of those four can thus also come
   from an entry that was never filled. */
#define VH_DECLARE_VALUE(name, params, args) int32_t name params;
/* PTR rows put the result type first, since it varies between handles, void pointers and
   VhVectorDataSet pointers; the function name is therefore the second argument here and the first
   in the other kinds. The parameter list is a single macro argument because its own parentheses
   protect the commas inside. The row for VhNewMemory, for example, turns into "void* VhNewMemory
   (int32_t size);". The args argument goes unused in a prototype and is there for expansions that
   pass the parameters on in a call. */
#define VH_DECLARE_PTR(type, name, params, args) type name params;
/* Functions without parameters are written with "(void)" in the list, because before C23 empty
   parentheses in a C declaration left the parameters open and unchecked. Their argument names are
   "()", which is the right form for a call. VOID rows have no way to report a failure, neither by
   a code nor by a special value, which suits the Free functions and the two that write a file name
   into a buffer. */
#define VH_DECLARE_VOID(name, params, args) void name params;
    /* Expands the whole list into prototypes. The sources that define the functions include this
       header, so a definition whose parameter or result types differ from its row does not
       compile: functions with C linkage cannot be overloaded. Parameter names are free to differ,
       as in VhCorrectionGetDataInfo, where the row says sampleCount and the definition says
       samples. A changed signature has to be edited in both places, along with the argument names
       in the row. The helper macros are removed right after use, so another expansion can define
       its own under any name. */
    VH_ENGINE_API_LIST(VH_DECLARE_INT, VH_DECLARE_VALUE, VH_DECLARE_PTR, VH_DECLARE_VOID)
#undef VH_DECLARE_INT
#undef VH_DECLARE_VALUE
#undef VH_DECLARE_PTR
#undef VH_DECLARE_VOID

#ifdef __cplusplus
}
#endif
