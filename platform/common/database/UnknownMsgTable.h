#pragma once

#include "platform/common/UnknownMsgRecord.h"
#include "platform/common/database/Connection.h"

#include <vector>

namespace IxoEngine::Database {

/// The bodies that wait for a version that can decode them.
class UnknownMsgTable
{
public:
    explicit UnknownMsgTable(Connection &connection);

    void save(const UnknownMsgRecord &record);
    void erase(uint id);
    void eraseAll();
    std::vector<UnknownMsgRecord> page(uint afterId, uint count);

private:
    Connection &m_connection;
};

} // namespace IxoEngine::Database
