/*
 * Implements generic copying and comparison for data objects. Each class registers pointers to its
 * own members with AddData in its constructor, so m_properties holds them in constructor order.
 * Assign, Clone and Equals then walk two objects' property vectors side by side by index. This is
 * sound because both objects are first checked to be of the exact same class. Nested objects and
 * lists are copied deeply through Clone, which creates a blank instance from the class's factory
 * and assigns into it. TDataList and TBOList own their elements through unique_ptr.
 */
#include "Framework/Base/DataObject.h"

#include "Framework/Base/Exceptions.h"

#include <algorithm>

bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
  // Starts at the class itself, so a class inherits from itself.
  for (const TClassInfo* c = this; c; c = c->m_parent)
    if (c == &other)
      return true;
  return false;
}

const TClassInfo& TDataObject::StaticClass()
{
  // No factory: Create returns null, so Clone of a plain TDataObject throws.
  static const TClassInfo info("DataObject", "TDataObject", nullptr, nullptr);
  return info;
}

const TClassInfo& TDataObject::ClassInfo() const
{
  return StaticClass();
}

// The weak_ptr handed out by LifeToken expires when this shared_ptr dies with the object.
TDataObject::TDataObject() : m_lifeToken(std::make_shared<int>(0)) {}
TDataObject::~TDataObject() = default;

void TDataObject::AddData(const char* name, int* value)
{
  // The stored address points into this object, so the order of AddData calls fixes the index that
  // Assign and Equals pair on.
  m_properties.push_back({name, Kind::Int, value});
}
void TDataObject::AddData(const char* name, qint64* value)
{
  m_properties.push_back({name, Kind::Int64, value});
}
void TDataObject::AddData(const char* name, bool* value)
{
  m_properties.push_back({name, Kind::Bool, value});
}
void TDataObject::AddData(const char* name, QChar* value)
{
  m_properties.push_back({name, Kind::Char, value});
}
void TDataObject::AddData(const char* name, double* value)
{
  m_properties.push_back({name, Kind::Double, value});
}
void TDataObject::AddData(const char* name, QString* value)
{
  m_properties.push_back({name, Kind::Text, value});
}
void TDataObject::AddData(const char* name, QDate* value)
{
  m_properties.push_back({name, Kind::Date, value});
}
void TDataObject::AddData(const char* name, std::unique_ptr<TDataObject>* nested)
{
  m_properties.push_back({name, Kind::Object, nested});
}
void TDataObject::AddData(const char* name, TDataList* nested)
{
  m_properties.push_back({name, Kind::List, nested});
}

void TDataObject::Assign(const TDataObject& source)
{
  // The identity objects are compared by address, so a subclass of this object's class is refused
  // too.
  if (&source.ClassInfo() != &ClassInfo())
    throw EDataObjectWrongDataObject(
        QStringLiteral("Assign: Kann einem %1 kein %2 zuweisen.").arg(ClassName(), source.ClassName()));
  // Without this, the List case would clear the very list it then copies from.
  if (&source == this)
    return;
  for (size_t i = 0; i < m_properties.size(); ++i) {
    const Property& to = m_properties[i];
    const Property& from = source.m_properties[i];
    switch (to.kind) {
      case Kind::Int: *static_cast<int*>(to.address) = *static_cast<const int*>(from.address); break;
      case Kind::Int64: *static_cast<qint64*>(to.address) = *static_cast<const qint64*>(from.address); break;
      case Kind::Bool: *static_cast<bool*>(to.address) = *static_cast<const bool*>(from.address); break;
      case Kind::Char: *static_cast<QChar*>(to.address) = *static_cast<const QChar*>(from.address); break;
      case Kind::Double: *static_cast<double*>(to.address) = *static_cast<const double*>(from.address); break;
      case Kind::Text: *static_cast<QString*>(to.address) = *static_cast<const QString*>(from.address); break;
      case Kind::Date: *static_cast<QDate*>(to.address) = *static_cast<const QDate*>(from.address); break;
      case Kind::Object: {
        auto& target = *static_cast<std::unique_ptr<TDataObject>*>(to.address);
        const auto& src = *static_cast<const std::unique_ptr<TDataObject>*>(from.address);
        // A held object is assigned into; a missing one becomes a clone (the selector of a filter).
        if (!src)
          target.reset();
        else if (!target || &target->ClassInfo() != &src->ClassInfo())
          target = src->Clone();
        else
          target->Assign(*src);
        break;
      }
      case Kind::List: {
        auto& target = *static_cast<TDataList*>(to.address);
        const auto& src = *static_cast<const TDataList*>(from.address);
        // The target's elements are destroyed and replaced by clones, added through the virtual
        // Add, so a TBOList target checks each one.
        target.Clear();
        for (int k = 0; k < src.Count(); ++k)
          target.Add(src.Items(k)->Clone());
        break;
      }
    }
  }
  // Runs after the data, with a source already proven to be of the same class.
  AssignState(source);
}

std::unique_ptr<TDataObject> TDataObject::Clone() const
{
  // The factory builds a default object whose constructor registers the properties that Assign
  // then fills.
  std::unique_ptr<TDataObject> copy = ClassInfo().Create();
  if (!copy)
    throw EDataObjectException(QStringLiteral("%1 kann nicht erzeugt werden.").arg(ClassName()));
  copy->Assign(*this);
  return copy;
}

bool TDataObject::Equals(const TDataObject* other) const
{
  if (!other)
    return false;
  // A mismatch of classes throws rather than returning false, while a null other is simply
  // unequal.
  if (&other->ClassInfo() != &ClassInfo())
    throw EDataObjectWrongDataObject(
        QStringLiteral("Equals: Kann ein %1 nicht mit %2 vergleichen.").arg(ClassName(), other->ClassName()));
  for (size_t i = 0; i < m_properties.size(); ++i) {
    const Property& a = m_properties[i];
    const Property& b = other->m_properties[i];
    bool same = true;
    switch (a.kind) {
      case Kind::Int: same = *static_cast<const int*>(a.address) == *static_cast<const int*>(b.address); break;
      case Kind::Int64: same = *static_cast<const qint64*>(a.address) == *static_cast<const qint64*>(b.address); break;
      case Kind::Bool: same = *static_cast<const bool*>(a.address) == *static_cast<const bool*>(b.address); break;
      case Kind::Char: same = *static_cast<const QChar*>(a.address) == *static_cast<const QChar*>(b.address); break;
      // Doubles are compared exactly, with no tolerance.
      case Kind::Double: same = *static_cast<const double*>(a.address) == *static_cast<const double*>(b.address); break;
      case Kind::Text:
        same = static_cast<const QString*>(a.address)->compare(*static_cast<const QString*>(b.address),
                                                               Qt::CaseSensitive) == 0;
        break;
      case Kind::Date: same = *static_cast<const QDate*>(a.address) == *static_cast<const QDate*>(b.address); break;
      case Kind::Object: {
        const auto& x = *static_cast<const std::unique_ptr<TDataObject>*>(a.address);
        const auto& y = *static_cast<const std::unique_ptr<TDataObject>*>(b.address);
        same = (!x && !y) || (x && y && x->Equals(y.get()));
        break;
      }
      case Kind::List: {
        const auto& x = *static_cast<const TDataList*>(a.address);
        const auto& y = *static_cast<const TDataList*>(b.address);
        same = x.Count() == y.Count();
        // Lists are equal only with the same count and pairwise equal elements in the same order.
        for (int k = 0; same && k < x.Count(); ++k)
          same = x.Items(k)->Equals(y.Items(k));
        break;
      }
    }
    if (!same)
      return false;
  }
  return true;
}

bool TDataObject::ExistsDataProperty(const QString& name) const
{
  return std::any_of(m_properties.begin(), m_properties.end(),
                     [&](const Property& p) { return QString::fromLatin1(p.name) == name; });
}

void TDataList::Add(TDataObject* object)
{
  // Takes ownership of the raw pointer.
  m_items.emplace_back(object);
}

std::unique_ptr<TDataObject> TDataList::Extract(int index)
{
  std::unique_ptr<TDataObject> o = std::move(m_items[size_t(index)]);
  m_items.erase(m_items.begin() + index);
  return o;
}

void TDataList::Insert(int index, TDataObject* object)
{
  m_items.emplace(m_items.begin() + index, object);
}

void TDataList::Move(int from, int to)
{
  // to counts in the list after the removal: Move(0, 2) on [a, b, c] extracts a to leave [b, c],
  // then inserts it at 2, giving [b, c, a].
  std::unique_ptr<TDataObject> o = Extract(from);
  m_items.insert(m_items.begin() + to, std::move(o));
}

void TDataList::Sort(const std::function<bool(const TDataObject*, const TDataObject*)>& less)
{
  // Stable, so elements the comparison finds equal keep their order.
  std::stable_sort(m_items.begin(), m_items.end(),
                   [&](const auto& a, const auto& b) { return less(a.get(), b.get()); });
}

TBOBase::TBOBase()
{
  // Registered in the base constructor, so Id is the first property of every business object.
  AddData("Id", &m_id);
}

void TBOBase::AssignState(const TDataObject& source)
{
  // The snapshot pointer is shared with the source, not copied, and Equals never looks at it.
  m_loaded = static_cast<const TBOBase&>(source).m_loaded;
}

TBONamed::TBONamed()
{
  AddData("Name", &Name);
  AddData("PosInList", &PosInList);
}

void TBOList::Add(TDataObject* object)
{
  if (!object || !object->ClassInfo().InheritsFrom(TBOBase::StaticClass())) {
    // A rejected object, null included, is deleted before the throw.
    std::unique_ptr<TDataObject> discard(object);  // the list owns what it is given
    throw EFrameworkException(QStringLiteral("Übergebenes Objekt in TBOList.Add ist kein TBOBase"));
  }
  TDataList::Add(object);
}

TBOBase* TBOList::FindById(int id) const
{
  // A linear search that returns the first match, or null.
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Id() == id)
      return Items(i);
  return nullptr;
}

QString SexText(TSex sex)
{
  switch (sex) {
    case TSex::ksMale: return QStringLiteral("männlich");
    case TSex::ksFemale: return QStringLiteral("weiblich");
    case TSex::ksDivers: return QStringLiteral("divers");
    // ksNotNamed and any value outside the enumeration fall through to "keine Angabe".
    case TSex::ksNotNamed: break;
  }
  return QStringLiteral("keine Angabe");
}

QString StudienstatusText(TStudienstatus status)
{
  switch (status) {
    case TStudienstatus::ssWerber: return QStringLiteral("Werber");
    case TStudienstatus::ssStudent: return QStringLiteral("Student");
    case TStudienstatus::ssFertig: return QStringLiteral("Fertig");
    // ssUnbekannterStudent and any other value give "Stud.o.A.".
    case TStudienstatus::ssUnbekannterStudent: break;
  }
  return QStringLiteral("Stud.o.A.");
}
