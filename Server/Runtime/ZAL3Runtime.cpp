// The runtime shared by the program and every plug-in. It is one shared
// library so that text, variants and arrays are allocated and freed by the
// same code whichever module hands them over.
#include "Server/Interfaces/ZAL3Base.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// --- text --------------------------------------------------------------------

ZStr ZStrAlloc(const ZChar* text, uint32_t length)
{
  // Keeps the stored byte count within uint32_t. A length that is too long gives null, just as a
  // failed malloc does.
  if (length > (UINT32_MAX - 8) / sizeof(ZChar))
    return nullptr;
  // The block holds a uint32_t byte count, the characters and a terminating zero. The returned
  // pointer lies past the count, so the string reads as zero-terminated text while its length,
  // embedded zeros included, stays known. With a 2-byte ZChar, length 3 allocates 4 + 8 bytes and
  // stores 6.
  auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + (length + 1) * sizeof(ZChar)));
  if (!block)
    return nullptr;
  const uint32_t bytes = length * sizeof(ZChar);
  std::memcpy(block, &bytes, sizeof bytes);
  auto* chars = reinterpret_cast<ZChar*>(block + sizeof(uint32_t));
  if (text && length)
    std::memcpy(chars, text, bytes);
  chars[length] = 0;
  return chars;
}

void ZStrFree(ZStr str)
{
  // Steps back to the start of the block, so only pointers from ZStrAlloc may be passed.
  if (str)
    std::free(reinterpret_cast<unsigned char*>(str) - sizeof(uint32_t));
}

uint32_t ZStrLen(const ZChar* str)
{
  if (!str)
    return 0;
  uint32_t bytes;
  // Reads the stored count instead of scanning for a zero, so the argument must come from
  // ZStrAlloc.
  std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(str) - sizeof(uint32_t), sizeof bytes);
  return bytes / sizeof(ZChar);
}

// --- GUIDs ---------------------------------------------------------------------

int ZGuidEqual(const ZGuid* a, const ZGuid* b)
{
  return std::memcmp(a, b, sizeof(ZGuid)) == 0;
}

namespace {

// Puts the fields in big-endian order so the text digits follow field order on any host; Data1
// 0x12345678 gives bytes 12 34 56 78.
void bytesOf(const ZGuid& g, uint8_t out[16])
{
  out[0] = g.Data1 >> 24;
  out[1] = g.Data1 >> 16;
  out[2] = g.Data1 >> 8;
  out[3] = g.Data1;
  out[4] = g.Data2 >> 8;
  out[5] = g.Data2;
  out[6] = g.Data3 >> 8;
  out[7] = g.Data3;
  std::memcpy(out + 8, g.Data4, 8);
}

int hexValue(ZChar c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// Positions of the 32 digits in "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
bool isDashPosition(int i)
{
  return i == 8 || i == 13 || i == 18 || i == 23;
}

}  // namespace

void ZGuidToText(const ZGuid* guid, ZChar out[ZGUID_TEXT_LENGTH + 1])
{
  static const char digits[] = "0123456789ABCDEF";
  uint8_t b[16];
  bytesOf(*guid, b);
  int pos = 0, nibble = 0;
  out[pos++] = '{';
  // i walks the 36 positions inside the braces. Four of them are dashes and the other 32 each take
  // one nibble, high nibble first, giving 38 characters plus a zero.
  for (int i = 0; i < 36; ++i) {
    if (isDashPosition(i)) {
      out[pos++] = '-';
      continue;
    }
    const uint8_t byte = b[nibble / 2];
    out[pos++] = digits[nibble % 2 ? byte & 0xF : byte >> 4];
    ++nibble;
  }
  out[pos++] = '}';
  out[pos] = 0;
}

ZResult ZGuidFromText(const ZChar* text, ZGuid* out)
{
  if (!text || !out)
    return ZE_POINTER;
  const ZChar* p = text;
  // Braces are optional, but an opening brace requires the closing one; hex digits may be either
  // case.
  const bool braced = *p == '{';
  if (braced)
    ++p;
  uint8_t b[16] = {};
  int nibble = 0;
  // A short string reaches its terminating zero, which is neither a dash nor a hex digit, so the
  // loop returns before reading past the end.
  for (int i = 0; i < 36; ++i, ++p) {
    if (isDashPosition(i)) {
      if (*p != '-')
        return ZE_INVALIDARG;
      continue;
    }
    const int v = hexValue(*p);
    if (v < 0)
      return ZE_INVALIDARG;
    // Each new nibble shifts the earlier one up, so digits '4' then 'F' give 0x4F.
    b[nibble / 2] = uint8_t(b[nibble / 2] << 4 | v);
    ++nibble;
  }
  if (braced && *p++ != '}')
    return ZE_INVALIDARG;
  // Anything after the 36 characters, or after the closing brace, makes the text invalid.
  if (*p != 0)
    return ZE_INVALIDARG;
  out->Data1 = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  out->Data2 = uint16_t(b[4] << 8 | b[5]);
  out->Data3 = uint16_t(b[6] << 8 | b[7]);
  std::memcpy(out->Data4, b + 8, 8);
  return ZS_OK;
}

// --- arrays and variants ---------------------------------------------------------

struct ZArray {
  // For a one-dimensional array, ZArrayCreate leaves the second dimension at lower 0 and count 1.
  uint32_t dims;
  int32_t lower[2];
  uint32_t count[2];
  ZVariant* elements;  // row-major: the last index varies fastest
};

ZArray* ZArrayCreate(uint32_t dims, const int32_t* lowerBounds, const uint32_t* counts)
{
  if (dims < 1 || dims > 2 || !lowerBounds || !counts)
    return nullptr;
  // The product is taken in 64 bits so two large counts cannot wrap, and the 2^28 cap bounds the
  // element allocation.
  uint64_t total = 1;
  for (uint32_t d = 0; d < dims; ++d)
    total *= counts[d];
  if (total > (uint64_t(1) << 28))
    return nullptr;
  auto* array = new (std::nothrow) ZArray{dims, {0, 0}, {1, 1}, nullptr};
  if (!array)
    return nullptr;
  for (uint32_t d = 0; d < dims; ++d) {
    array->lower[d] = lowerBounds[d];
    array->count[d] = counts[d];
  }
  // A zero count still allocates one element, so a created array never has null elements.
  array->elements = static_cast<ZVariant*>(std::calloc(total ? total : 1, sizeof(ZVariant)));
  if (!array->elements) {
    delete array;
    return nullptr;
  }
  return array;  // calloc leaves every element ZVT_EMPTY
}

namespace {

uint64_t elementCount(const ZArray* a)
{
  return a->dims == 1 ? a->count[0] : uint64_t(a->count[0]) * a->count[1];
}

}  // namespace

// Clears every element first, which frees nested strings and arrays recursively.
void ZArrayDestroy(ZArray* array)
{
  if (!array)
    return;
  const uint64_t n = elementCount(array);
  for (uint64_t i = 0; i < n; ++i)
    ZVariantClear(&array->elements[i]);
  std::free(array->elements);
  delete array;
}

uint32_t ZArrayDims(const ZArray* array)
{
  return array ? array->dims : 0;
}

int32_t ZArrayLowerBound(const ZArray* array, uint32_t dim)
{
  return array && dim < array->dims ? array->lower[dim] : 0;
}

uint32_t ZArrayCount(const ZArray* array, uint32_t dim)
{
  return array && dim < array->dims ? array->count[dim] : 0;
}

const ZVariant* ZArrayElementConst(const ZArray* array, const int32_t* indices)
{
  if (!array || !indices)
    return nullptr;
  // Each index is checked against its dimension, and an index out of range gives null. The offset
  // is row-major: with lower {1,1} and counts {3,4}, indices {2,3} give (2-1)*4 + (3-1) = 6.
  uint64_t offset = 0;
  for (uint32_t d = 0; d < array->dims; ++d) {
    const int64_t i = int64_t(indices[d]) - array->lower[d];
    if (i < 0 || i >= int64_t(array->count[d]))
      return nullptr;
    offset = offset * array->count[d] + uint64_t(i);
  }
  return &array->elements[offset];
}

ZVariant* ZArrayElement(ZArray* array, const int32_t* indices)
{
  return const_cast<ZVariant*>(ZArrayElementConst(array, indices));
}

void ZVariantInit(ZVariant* var)
{
  std::memset(var, 0, sizeof *var);
}

void ZVariantClear(ZVariant* var)
{
  if (!var)
    return;
  if (var->vt == ZVT_STR)
    ZStrFree(var->v.str);
  else if (var->vt == ZVT_ARRAY)
    ZArrayDestroy(var->v.array);
  // Leaves var empty so it can be reused or cleared again.
  ZVariantInit(var);
}

namespace {

ZArray* copyArray(const ZArray* src)
{
  // Makes a deep copy: ZVariantCopy duplicates each element, nested arrays and strings included,
  // and any failure destroys the partial copy.
  auto* copy = ZArrayCreate(src->dims, src->lower, src->count);
  if (!copy)
    return nullptr;
  const uint64_t n = elementCount(src);
  for (uint64_t i = 0; i < n; ++i) {
    if (ZFAILED(ZVariantCopy(&copy->elements[i], &src->elements[i]))) {
      ZArrayDestroy(copy);
      return nullptr;
    }
  }
  return copy;
}

}  // namespace

ZResult ZVariantCopy(ZVariant* dest, const ZVariant* src)
{
  if (!dest || !src)
    return ZE_POINTER;
  // Without this check, clearing dest would free the source's string or array before it is copied.
  if (dest == src)
    return ZS_OK;
  ZVariantClear(dest);
  switch (src->vt) {
    case ZVT_STR: return ZVariantSetText(dest, src->v.str, ZStrLen(src->v.str));
    case ZVT_ARRAY: {
      // A null array pointer is copied as a null array.
      ZArray* copy = src->v.array ? copyArray(src->v.array) : nullptr;
      if (src->v.array && !copy)
        return ZE_OUTOFMEMORY;
      dest->vt = ZVT_ARRAY;
      dest->v.array = copy;
      return ZS_OK;
    }
    case ZVT_EMPTY:
    case ZVT_NULL:
    case ZVT_I4:
    case ZVT_R8:
    case ZVT_DATE: *dest = *src; return ZS_OK;
    // For an unknown type dest has already been cleared, so it stays empty.
    default: return ZE_INVALIDARG;
  }
}

void ZVariantSetInt(ZVariant* var, int32_t value)
{
  ZVariantClear(var);
  var->vt = ZVT_I4;
  var->v.i4 = value;
}

void ZVariantSetDouble(ZVariant* var, double value)
{
  ZVariantClear(var);
  var->vt = ZVT_R8;
  var->v.r8 = value;
}

void ZVariantSetDate(ZVariant* var, ZDate value)
{
  ZVariantClear(var);
  var->vt = ZVT_DATE;
  var->v.date = value;
}

ZResult ZVariantSetText(ZVariant* var, const ZChar* text, uint32_t length)
{
  // Allocating before clearing keeps text valid even when it points into var's own string, and
  // leaves var unchanged on failure.
  ZStr str = ZStrAlloc(text, length);
  if (!str)
    return ZE_OUTOFMEMORY;
  ZVariantClear(var);
  var->vt = ZVT_STR;
  var->v.str = str;
  return ZS_OK;
}

// --- dates -------------------------------------------------------------------------
// Days from civil (proleptic Gregorian), counted from 1970-01-01.

namespace {

int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
  // Moving the start of the year to March puts the leap day last. era counts 400-year cycles of
  // 146097 days and floors for negative years. For 2000-03-01: era 5, yoe 0, doy 0, result 5 *
  // 146097 - 719468 = 11017.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

// 1899-12-30 counted from 1970-01-01.
constexpr int64_t kEpochOffset = -25569;

}  // namespace

ZDate ZDateFromCivil(int32_t year, int32_t month, int32_t day)
{
  // ZDate counts days from 1899-12-30, so 1970-01-01 gives 0 + 25569 = 25569.
  return double(daysFromCivil(year, unsigned(month), unsigned(day)) - kEpochOffset);
}

void ZDateToCivil(ZDate date, int32_t* year, int32_t* month, int32_t* day)
{
  // floor drops the time of day and rounds toward the earlier day for negative values too;
  // 25569.75 gives z0 = 0 and thus 1970-01-01.
  const int64_t z0 = int64_t(std::floor(date)) + kEpochOffset;
  const int64_t z = z0 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  if (year)
    *year = int32_t(y + (m <= 2));
  if (month)
    *month = int32_t(m);
  if (day)
    *day = int32_t(d);
}

// --- error text ----------------------------------------------------------------------

namespace {
// Each thread keeps one pending error text, so failures on different threads do not overwrite each
// other's messages.
thread_local ZStr lastError = nullptr;
}

void ZSetErrorText(const ZChar* text, uint32_t length)
{
  // Replaces any text not yet taken.
  ZStrFree(lastError);
  lastError = ZStrAlloc(text, length);
}

ZStr ZTakeErrorText(void)
{
  // Ownership passes to the caller, who frees it with ZStrFree; later calls return null until new
  // text is set.
  ZStr text = lastError;
  lastError = nullptr;
  return text;
}
