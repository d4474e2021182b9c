#pragma once

#include <QObject>
#include <functional>
#include <list>

// A list of subscribers that a setting notifies when it changes. Subscribers
// are called in the order they registered; one may unregister itself while it
// is being called.
class TBroadcaster {
public:
  using Callback = std::function<void(int cookie, QObject* payload)>;

  // owner and cookie identify a subscription; the same pair may be registered twice.
  void RegisterCallback(const void* owner, int cookie, Callback callback);
  void UnregisterCallback(const void* owner, int cookie);  // the first matching one
  bool IsRegistered(const void* owner, int cookie) const;
  int Count() const { return int(m_items.size()); }

  void Signal(QObject* payload);
  void StartCollectingSignals();
  void StopCollectingSignals();  // delivers one signal without payload when one came in between

private:
  struct Item {
    const void* owner;
    int cookie;
    Callback callback;
    bool removed = false;
  };
  std::list<Item> m_items;
  bool m_collecting = false;
  bool m_pending = false;
  int m_signalling = 0;
};
