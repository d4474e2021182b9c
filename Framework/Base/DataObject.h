#pragma once

#include "Framework/Base/Domain.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TDataObject;

// The identity of a class of data objects: the registry of the database layer
// and the query maps of the data modules key on it, and messages name it as
// "unit.class" (unit = the header that declares the class).
class TClassInfo {
public:
  using Factory = std::function<std::unique_ptr<TDataObject>()>;
  TClassInfo(const char* unit, const char* name, const TClassInfo* parent, Factory create)
      : m_unit(QString::fromLatin1(unit)), m_name(QString::fromLatin1(name)), m_parent(parent),
        m_create(std::move(create))
  {}
  const QString& Name() const { return m_name; }
  QString QualifiedName() const { return m_unit + QLatin1Char('.') + m_name; }
  const TClassInfo* Parent() const { return m_parent; }
  bool InheritsFrom(const TClassInfo& other) const;
  std::unique_ptr<TDataObject> Create() const { return m_create ? m_create() : nullptr; }
  // For callers that know the class: a new object as T.
  template <class T>
  std::unique_ptr<T> CreateAs() const
  {
    return std::unique_ptr<T>(static_cast<T*>(Create().release()));
  }
  // The factory of a class.
  template <class T>
  static std::unique_ptr<TDataObject> New()
  {
    return std::make_unique<T>();
  }

private:
  QString m_unit;
  QString m_name;
  const TClassInfo* m_parent;
  Factory m_create;
};

// Declares the class identity; every data object class names its unit (header) and base.
#define VELMORA_DATA_CLASS(Class, Base, Unit)                                                  \
public:                                                                                        \
  static const TClassInfo& StaticClass()                                                       \
  {                                                                                            \
    static const TClassInfo info(Unit, #Class, &Base::StaticClass(), &TClassInfo::New<Class>); \
    return info;                                                                               \
  }                                                                                            \
  const TClassInfo& ClassInfo() const override                                                 \
  {                                                                                            \
    return StaticClass();                                                                      \
  }                                                                                            \
                                                                                               \
private:

class TDataList;

// Base of business objects and filters: generic copying, cloning and comparing
// over the properties a class declares as data (AddData in its constructor).
class TDataObject {
public:
  TDataObject();
  virtual ~TDataObject();
  TDataObject(const TDataObject&) = delete;
  TDataObject& operator=(const TDataObject&) = delete;

  static const TClassInfo& StaticClass();
  virtual const TClassInfo& ClassInfo() const;
  QString ClassName() const { return ClassInfo().Name(); }

  void Assign(const TDataObject& source);
  std::unique_ptr<TDataObject> Clone() const;
  template <class T>
  std::unique_ptr<T> CloneAs() const
  {
    return std::unique_ptr<T>(static_cast<T*>(Clone().release()));
  }
  bool Equals(const TDataObject* other) const;
  bool ExistsDataProperty(const QString& name) const;
  virtual bool IsValid() const { return true; }

  // Tells whether the object still exists (for records kept beyond its owner's reach).
  std::weak_ptr<void> LifeToken() const { return m_lifeToken; }

protected:
  // State beside the data that travels with Assign and Clone; source is of the same class.
  virtual void AssignState(const TDataObject&) {}

  void AddData(const char* name, int* value);
  void AddData(const char* name, qint64* value);
  void AddData(const char* name, bool* value);
  void AddData(const char* name, QChar* value);
  void AddData(const char* name, double* value);
  void AddData(const char* name, QString* value);
  void AddData(const char* name, QDate* value);
  // Enumerations are compared and copied by their underlying value.
  template <class E>
  void AddEnumData(const char* name, E* value)
  {
    static_assert(std::is_enum_v<E> && sizeof(E) == sizeof(int));
    AddData(name, reinterpret_cast<int*>(value));
  }
  void AddData(const char* name, std::unique_ptr<TDataObject>* nested);
  void AddData(const char* name, TDataList* nested);

private:
  enum class Kind { Int, Int64, Bool, Char, Double, Text, Date, Object, List };
  struct Property {
    const char* name;
    Kind kind;
    void* address;
  };
  std::vector<Property> m_properties;
  std::shared_ptr<void> m_lifeToken;
};

// An owning list of data objects.
class TDataList {
public:
  TDataList() = default;
  virtual ~TDataList() = default;
  TDataList(const TDataList&) = delete;
  TDataList& operator=(const TDataList&) = delete;

  virtual void Add(TDataObject* object);
  void Add(std::unique_ptr<TDataObject> object) { Add(object.release()); }
  TDataObject* Items(int index) const { return m_items[size_t(index)].get(); }
  int Count() const { return int(m_items.size()); }
  bool IsEmpty() const { return m_items.empty(); }
  void Clear() { m_items.clear(); }
  void Delete(int index) { m_items.erase(m_items.begin() + index); }
  std::unique_ptr<TDataObject> Extract(int index);
  void Insert(int index, TDataObject* object);
  void Move(int from, int to);
  void Sort(const std::function<bool(const TDataObject*, const TDataObject*)>& less);

protected:
  std::vector<std::unique_ptr<TDataObject>> m_items;
};

// The values of a record's own columns as its data module read them, a hash
// per column name: a save compares them with what is stored by then.
using TRowSnapshot = std::vector<std::pair<QString, size_t>>;

// A stored record: its key, -1 while not stored.
class TBOBase : public TDataObject {
  VELMORA_DATA_CLASS(TBOBase, TDataObject, "DataObject")

public:
  TBOBase();
  int Id() const { return m_id; }
  virtual void SetId(int id) { m_id = id; }

  // What the database held when the record was read (kept by copies, not
  // compared by Equals); none for a record never read.
  const std::shared_ptr<const TRowSnapshot>& LoadedSnapshot() const { return m_loaded; }
  void SetLoadedSnapshot(std::shared_ptr<const TRowSnapshot> snapshot) { m_loaded = std::move(snapshot); }

protected:
  void AssignState(const TDataObject& source) override;

private:
  int m_id = -1;
  std::shared_ptr<const TRowSnapshot> m_loaded;
};

// A catalogue entry: name and list position.
class TBONamed : public TBOBase {
  VELMORA_DATA_CLASS(TBONamed, TBOBase, "DataObject")

public:
  TBONamed();
  QString Name;
  int PosInList = -1;
};

// An owning list of business objects.
class TBOList : public TDataList {
public:
  void Add(TDataObject* object) override;
  using TDataList::Add;
  TBOBase* Items(int index) const { return static_cast<TBOBase*>(TDataList::Items(index)); }
  TBOBase* FindById(int id) const;
  template <class T>
  T* At(int index) const
  {
    return static_cast<T*>(Items(index));
  }
};

// A business object without data, for screens that show nothing.
class TBONone : public TBOBase {
  VELMORA_DATA_CLASS(TBONone, TBOBase, "DataObject")
};

QString SexText(TSex sex);
QString StudienstatusText(TStudienstatus status);
