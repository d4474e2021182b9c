// Basic types shared by the program and every plug-in module.
//
// Everything that crosses a module boundary is declared here or in the three
// interface headers: plain C types, the runtime functions below and abstract
// classes made of pure virtual functions only. No exception and no C++ library
// type crosses a boundary.
//
// Ownership rules:
//  - Text is a ZStr: a pointer to UTF-16 code units, preceded by a 32-bit byte
//    length and followed by a terminating zero. Only ZStrAlloc creates one and
//    only ZStrFree releases one. An input text stays owned by the caller; an
//    output text is allocated by the callee and freed by the caller.
//  - A ZVariant that is passed in is only read; an output variant is filled by
//    the callee and cleared by the caller with ZVariantClear.
//  - Every operation returns a ZResult (ZS_OK = 0 for success). A failing
//    operation calls ZSetErrorText before it returns; the caller fetches the
//    text with ZTakeErrorText.
#pragma once

#include <stdint.h>

#if defined(ZAL3_RUNTIME_BUILD)
#define ZAL3_RUNTIME_API extern "C" __attribute__((visibility("default")))
#else
#define ZAL3_RUNTIME_API extern "C"
#endif

#define ZAL3_EXPORT extern "C" __attribute__((visibility("default")))

typedef int32_t ZResult;
typedef char16_t ZChar;
typedef ZChar* ZStr;
typedef int16_t ZBool;  // -1 true, 0 false
typedef double ZDate;   // days since 30.12.1899, fraction = time of day

#define ZTRUE ((ZBool)-1)
#define ZFALSE ((ZBool)0)

#define ZS_OK ((ZResult)0)
#define ZS_FALSE ((ZResult)1)
#define ZE_NOTIMPL ((ZResult)0x80004001)
#define ZE_NOINTERFACE ((ZResult)0x80004002)
#define ZE_POINTER ((ZResult)0x80004003)
#define ZE_FAIL ((ZResult)0x80004005)
#define ZE_OUTOFMEMORY ((ZResult)0x8007000E)
#define ZE_INVALIDARG ((ZResult)0x80070057)
#define ZE_CLASSNOTREG ((ZResult)0x80040154)
#define ZE_NOAGGREGATION ((ZResult)0x80040110)

#define ZSUCCEEDED(r) ((ZResult)(r) >= 0)
#define ZFAILED(r) ((ZResult)(r) < 0)

typedef struct ZGuid {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} ZGuid;

// Text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": 38 characters, upper case.
#define ZGUID_TEXT_LENGTH 38

ZAL3_RUNTIME_API int ZGuidEqual(const ZGuid* a, const ZGuid* b);
// Writes the text form and a terminating zero into out (39 code units).
ZAL3_RUNTIME_API void ZGuidToText(const ZGuid* guid, ZChar out[ZGUID_TEXT_LENGTH + 1]);
// Accepts the text form with or without braces, any case; ZE_INVALIDARG otherwise.
ZAL3_RUNTIME_API ZResult ZGuidFromText(const ZChar* text, ZGuid* out);

// --- text --------------------------------------------------------------------
// Copies length code units (text may be null for an empty string). Null on lack of memory.
ZAL3_RUNTIME_API ZStr ZStrAlloc(const ZChar* text, uint32_t length);
ZAL3_RUNTIME_API void ZStrFree(ZStr str);             // null is allowed
ZAL3_RUNTIME_API uint32_t ZStrLen(const ZChar* str);  // code units; 0 for null

// --- variants ------------------------------------------------------------------
typedef enum ZVarType {
  ZVT_EMPTY = 0,
  ZVT_NULL = 1,  // a database null
  ZVT_I4 = 3,
  ZVT_R8 = 5,
  ZVT_DATE = 7,
  ZVT_STR = 8,
  ZVT_ARRAY = 0x200C  // array of variants
} ZVarType;

typedef struct ZArray ZArray;

typedef struct ZVariant {
  uint16_t vt;
  uint16_t reserved[3];
  union {
    int32_t i4;
    double r8;
    ZDate date;
    ZStr str;
    ZArray* array;
  } v;
} ZVariant;

ZAL3_RUNTIME_API void ZVariantInit(ZVariant* var);                           // makes it empty
ZAL3_RUNTIME_API void ZVariantClear(ZVariant* var);                          // frees and makes it empty
ZAL3_RUNTIME_API ZResult ZVariantCopy(ZVariant* dest, const ZVariant* src);  // deep copy; dest is cleared first
ZAL3_RUNTIME_API void ZVariantSetInt(ZVariant* var, int32_t value);
ZAL3_RUNTIME_API void ZVariantSetDouble(ZVariant* var, double value);
ZAL3_RUNTIME_API void ZVariantSetDate(ZVariant* var, ZDate value);
ZAL3_RUNTIME_API ZResult ZVariantSetText(ZVariant* var, const ZChar* text, uint32_t length);

// Arrays have one or two dimensions, each with a lower bound and an element count.
// Elements start empty; an element is addressed by one index per dimension.
ZAL3_RUNTIME_API ZArray* ZArrayCreate(uint32_t dims, const int32_t* lowerBounds, const uint32_t* counts);
ZAL3_RUNTIME_API void ZArrayDestroy(ZArray* array);  // frees every element; null is allowed
ZAL3_RUNTIME_API uint32_t ZArrayDims(const ZArray* array);
ZAL3_RUNTIME_API int32_t ZArrayLowerBound(const ZArray* array, uint32_t dim);  // dim counts from 0
ZAL3_RUNTIME_API uint32_t ZArrayCount(const ZArray* array, uint32_t dim);
// The element, or null when the indices lie outside the bounds.
ZAL3_RUNTIME_API ZVariant* ZArrayElement(ZArray* array, const int32_t* indices);
ZAL3_RUNTIME_API const ZVariant* ZArrayElementConst(const ZArray* array, const int32_t* indices);

// --- dates ---------------------------------------------------------------------
ZAL3_RUNTIME_API ZDate ZDateFromCivil(int32_t year, int32_t month, int32_t day);
// The calendar day of a date; the time of day is dropped.
ZAL3_RUNTIME_API void ZDateToCivil(ZDate date, int32_t* year, int32_t* month, int32_t* day);

// --- error text ------------------------------------------------------------------
// Leaves the text of a failure for the calling side of this thread (a copy is kept).
ZAL3_RUNTIME_API void ZSetErrorText(const ZChar* text, uint32_t length);
// Hands the last failure text of this thread to the caller (to be freed with
// ZStrFree) and forgets it; null when there is none.
ZAL3_RUNTIME_API ZStr ZTakeErrorText(void);

// --- reference-counted objects ------------------------------------------------
// The base of every interface: the three operations come first in every object.
class IZUnknown {
public:
  virtual ZResult QueryInterface(const ZGuid& iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

protected:
  ~IZUnknown() = default;  // objects are freed by Release only
};

// {00000000-0000-0000-C000-000000000046}
static const ZGuid IID_IZUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The class factory of a module: creates the object of one of its classes.
// Each module exports
//   ZResult ZAL3GetClassObject(const ZGuid *clsid, const ZGuid *iid, void **object);
// which creates a new object of the class and returns the requested interface,
// and the two registration entries DllRegisterServer and DllUnregisterServer.
typedef ZResult (*ZAL3GetClassObjectFn)(const ZGuid* clsid, const ZGuid* iid, void** object);
typedef ZResult (*ZAL3RegisterFn)(void);

// --- component categories ----------------------------------------------------------
// {8A5987B3-5A36-46B7-BA5F-9F6D5561A7B6} "Velmora Evaluation-PlugIns"
static const ZGuid CATID_ZAL3Evaluators = {
    0x8A5987B3, 0x5A36, 0x46B7, {0xBA, 0x5F, 0x9F, 0x6D, 0x55, 0x61, 0xA7, 0xB6}};
// {53861A15-9721-4743-ACBD-CADD6C34056A} "ZAL3Report-PlugIns"
static const ZGuid CATID_ZAL3Reports = {0x53861A15, 0x9721, 0x4743, {0xAC, 0xBD, 0xCA, 0xDD, 0x6C, 0x34, 0x05, 0x6A}};
// {02C4BE94-A7E3-4EE8-B989-3815F35D6DCE} "ZAL3Connection-PlugIns"
static const ZGuid CATID_ZAL3Connections = {
    0x02C4BE94, 0xA7E3, 0x4EE8, {0xB9, 0x89, 0x38, 0x15, 0xF3, 0x5D, 0x6D, 0xCE}};

#define ZAL3_CATEGORY_LOCALE 2048

// --- component registry --------------------------------------------------------------
// Kept by the runtime in one file that the program names before it loads any
// module. A module's DllRegisterServer enters its class and category here;
// DllUnregisterServer removes them again.
ZAL3_RUNTIME_API ZResult ZRegistrySetFile(const ZChar* path);
ZAL3_RUNTIME_API ZResult ZRegisterClass(const ZGuid* clsid, const ZChar* className, const ZChar* description,
                                        const ZChar* threadingModel, const ZChar* modulePath);
ZAL3_RUNTIME_API ZResult ZUnregisterClass(const ZGuid* clsid);
// locale: 2048 for the system default; the description is cut to 127 characters.
ZAL3_RUNTIME_API ZResult ZRegisterCategory(const ZGuid* catid, uint32_t locale, const ZChar* description);
ZAL3_RUNTIME_API ZResult ZRegisterClassImplCategory(const ZGuid* clsid, const ZGuid* catid);
ZAL3_RUNTIME_API ZResult ZUnregisterClassImplCategory(const ZGuid* clsid, const ZGuid* catid);
// The path of the module that contains the given address (for example one of
// its own functions); allocated for the caller.
ZAL3_RUNTIME_API ZResult ZModulePathOf(const void* address, ZStr* path);

// Read access for the program: the module of a class and the classes of a category.
ZAL3_RUNTIME_API ZResult ZRegistryClassModule(const ZGuid* clsid, ZStr* modulePath);
ZAL3_RUNTIME_API ZResult ZRegistryClassDescription(const ZGuid* clsid, ZStr* description);
// Writes up to capacity identifiers and sets count to the number of classes (which may be larger).
ZAL3_RUNTIME_API ZResult ZRegistryCategoryClasses(const ZGuid* catid, ZGuid* classes, uint32_t capacity,
                                                  uint32_t* count);
