#pragma once

#include <QString>

#include <deque>
#include <iterator>
#include <map>
#include <optional>

// A queue shared fairly between senders: each sender's items keep their order, and the senders
// that have items take turns, one item each, in the order of their keys. A sender with many
// items waiting thus delays another's next item by at most one of its own.
template <typename Item>
class FairQueue {
public:
    bool empty() const { return m_bySender.empty(); }

    void push(const QString &sender, Item item) { m_bySender[sender].push_back(std::move(item)); }

    // The front item of the sender whose turn it is.
    std::optional<Item> pop()
    {
        if (m_bySender.empty())
            return std::nullopt;
        auto next = m_served ? m_bySender.upper_bound(m_lastSender) : m_bySender.begin();
        if (next == m_bySender.end())
            next = m_bySender.begin();
        Item item = std::move(next->second.front());
        next->second.pop_front();
        m_lastSender = next->first;
        m_served = true;
        if (next->second.empty())
            m_bySender.erase(next);
        return item;
    }

    template <typename Predicate>
    void eraseIf(Predicate predicate)
    {
        for (auto it = m_bySender.begin(); it != m_bySender.end();) {
            std::erase_if(it->second, predicate);
            it = it->second.empty() ? m_bySender.erase(it) : std::next(it);
        }
    }

private:
    std::map<QString, std::deque<Item>> m_bySender;
    QString m_lastSender;
    bool m_served = false;
};
