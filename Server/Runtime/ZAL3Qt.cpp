/*
 * Converts values between Qt's QVariant and the module's ZVariant so they can cross the module
 * boundary. toQVariant reads a one-dimensional array as a flat list and any other array as a list
 * of row lists, recursing into each element. fromQVariant works the other way and writes a list as
 * a zero-based one-dimensional array. tableFromRows uses it for each cell to build a
 * two-dimensional array. Each writer clears out first and destroys a partly built array on
 * failure.
 */
#include "Server/Runtime/ZAL3Qt.h"

namespace zal3 {

// Variant types not handled here come back as an invalid QVariant.
QVariant toQVariant(const ZVariant& value)
{
  switch (value.vt) {
    case ZVT_NULL: return QVariant::fromValue(nullptr);
    case ZVT_I4: return value.v.i4;
    case ZVT_R8: return value.v.r8;
    case ZVT_DATE: return fromZDate(value.v.date);
    case ZVT_STR: return QString::fromUtf16(value.v.str, qsizetype(ZStrLen(value.v.str)));
    case ZVT_ARRAY: {
      const ZArray* a = value.v.array;
      QVariantList result;
      if (!a)
        return result;
      // Indices start at the array's own lower bound, so an array with lower bound 1 and count 3
      // reads elements 1, 2 and 3.
      const int32_t lo0 = ZArrayLowerBound(a, 0);
      const int32_t n0 = int32_t(ZArrayCount(a, 0));
      if (ZArrayDims(a) == 1) {
        for (int32_t i = lo0; i < lo0 + n0; ++i) {
          const int32_t idx[1] = {i};
          result << toQVariant(*ZArrayElementConst(a, idx));
        }
        return result;
      }
      // Each row becomes a nested QVariantList, stored as one element of the result.
      const int32_t lo1 = ZArrayLowerBound(a, 1);
      const int32_t n1 = int32_t(ZArrayCount(a, 1));
      for (int32_t r = lo0; r < lo0 + n0; ++r) {
        QVariantList row;
        for (int32_t c = lo1; c < lo1 + n1; ++c) {
          const int32_t idx[2] = {r, c};
          row << toQVariant(*ZArrayElementConst(a, idx));
        }
        result << QVariant(row);
      }
      return result;
    }
    default: return QVariant();
  }
}

ZResult fromQVariant(const QVariant& value, ZVariant* out)
{
  // Clearing first means an invalid QVariant leaves out empty and still succeeds.
  ZVariantClear(out);
  if (!value.isValid())
    return ZS_OK;
  // Lists skip this test and are converted element by element.
  if (value.isNull() && value.typeId() != QMetaType::QVariantList) {
    out->vt = ZVT_NULL;
    return ZS_OK;
  }
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool: ZVariantSetInt(out, value.toInt()); return ZS_OK;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
      bool ok = false;
      const qlonglong v = value.toLongLong(&ok);
      // A value outside the int32 range becomes a double: 5000000000 is written as a double, while
      // a UInt of 7 stays an integer.
      if (ok && v >= INT32_MIN && v <= INT32_MAX)
        ZVariantSetInt(out, int32_t(v));
      else
        ZVariantSetDouble(out, value.toDouble());
      return ZS_OK;
    }
    case QMetaType::Double:
    case QMetaType::Float: ZVariantSetDouble(out, value.toDouble()); return ZS_OK;
    case QMetaType::QDate: ZVariantSetDate(out, toZDate(value.toDate())); return ZS_OK;
    case QMetaType::QString: {
      const QString s = value.toString();
      return ZVariantSetText(out, reinterpret_cast<const ZChar*>(s.utf16()), uint32_t(s.size()));
    }
    case QMetaType::QVariantList: {
      const QVariantList list = value.toList();
      const int32_t lower[1] = {0};
      const uint32_t count[1] = {uint32_t(list.size())};
      ZArray* array = ZArrayCreate(1, lower, count);
      if (!array)
        return ZE_OUTOFMEMORY;
      for (int32_t i = 0; i < int32_t(list.size()); ++i) {
        const int32_t idx[1] = {i};
        const ZResult r = fromQVariant(list.at(i), ZArrayElement(array, idx));
        if (ZFAILED(r)) {
          ZArrayDestroy(array);
          return r;
        }
      }
      out->vt = ZVT_ARRAY;
      out->v.array = array;
      return ZS_OK;
    }
    // Any other type is rejected with ZE_INVALIDARG.
    default: return ZE_INVALIDARG;
  }
}

ZResult tableFromRows(const QList<QVariantList>& rows, ZVariant* out)
{
  ZVariantClear(out);
  qsizetype columns = 0;
  for (const QVariantList& row : rows)
    columns = std::max(columns, row.size());
  const int32_t lower[2] = {0, 0};
  const uint32_t count[2] = {uint32_t(rows.size()), uint32_t(columns)};
  ZArray* array = ZArrayCreate(2, lower, count);
  if (!array)
    return ZE_OUTOFMEMORY;
  for (int32_t r = 0; r < int32_t(rows.size()); ++r) {
    for (int32_t c = 0; c < int32_t(rows.at(r).size()); ++c) {
      const int32_t idx[2] = {r, c};
      const ZResult result = fromQVariant(rows.at(r).at(c), ZArrayElement(array, idx));
      // Destroying the partial array leaves out cleared before the failure is passed on.
      if (ZFAILED(result)) {
        ZArrayDestroy(array);
        return result;
      }
    }
  }
  out->vt = ZVT_ARRAY;
  out->v.array = array;
  return ZS_OK;
}

}  // namespace zal3
