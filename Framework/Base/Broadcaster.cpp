/*
 * Keeps subscriptions in a std::list so that Signal can call them in registration order while
 * callbacks unregister. A removal during a round only marks the item, and the outermost round
 * purges the marks.
 */
#include "Framework/Base/Broadcaster.h"

void TBroadcaster::RegisterCallback(const void* owner, int cookie, Callback callback)
{
  m_items.push_back({owner, cookie, std::move(callback)});
}

void TBroadcaster::UnregisterCallback(const void* owner, int cookie)
{
  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    if (!it->removed && it->owner == owner && it->cookie == cookie) {
      // While signalling, the item stays in the list until the round is over.
      if (m_signalling > 0)
        it->removed = true;
      else
        m_items.erase(it);
      return;
    }
  }
}

bool TBroadcaster::IsRegistered(const void* owner, int cookie) const
{
  for (const Item& i : m_items)
    if (!i.removed && i.owner == owner && i.cookie == cookie)
      return true;
  return false;
}

void TBroadcaster::Signal(QObject* payload)
{
  if (m_collecting) {
    m_pending = true;
    return;
  }
  m_pending = false;
  // A counter, not a flag, so a callback that signals again nests and only the outermost round
  // purges. Items registered during a round are reached by the same loop.
  ++m_signalling;
  for (auto it = m_items.begin(); it != m_items.end(); ++it) {
    if (!it->removed) {
      Callback cb = it->callback;  // a callback may unregister (and so destroy) its own item
      cb(it->cookie, payload);
    }
  }
  if (--m_signalling == 0)
    m_items.remove_if([](const Item& i) { return i.removed; });
}

void TBroadcaster::StartCollectingSignals()
{
  m_collecting = true;
}

void TBroadcaster::StopCollectingSignals()
{
  m_collecting = false;
  if (m_pending)
    Signal(nullptr);
}
