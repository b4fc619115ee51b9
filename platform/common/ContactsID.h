#pragma once

#include <QMetaType>

#include <compare>

namespace IxoEngine {

enum class ContactsType : quint8 {
    None = 0,
    Class = 1,
    /// A class as its course lists it; with id 0, all classes together.
    CourseClass = 3,
};

/// Names a class, or a sender, in the chat engine's own in-class slots.
class ContactsID
{
public:
    constexpr ContactsID() = default;
    constexpr ContactsID(quint64 id, quint8 groupId, ContactsType type)
        : m_id(id),
          m_groupId(groupId),
          m_type(type)
    {
    }

    constexpr quint64 id() const { return m_id; }
    constexpr quint8 groupId() const { return m_groupId; }
    constexpr ContactsType type() const { return m_type; }

    friend constexpr auto operator<=>(const ContactsID &, const ContactsID &) = default;

private:
    quint64 m_id = 0;
    quint8 m_groupId = 0;
    ContactsType m_type = ContactsType::None;
};

} // namespace IxoEngine

Q_DECLARE_METATYPE(IxoEngine::ContactsID)
