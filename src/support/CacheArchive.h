/*
 * Writes cached content in cereal's binary format and reads it back with checks on every length.
 * encodeCache uses cereal's own writers, so the read overloads of CacheReader must match their
 * layout, such as a 64-bit length before a string, list or map. A type without an overload goes
 * through its serialize member, which hands its fields back to the reader. Errors travel as
 * exceptions until decodeCache turns them into false.
 */
#pragma once

#include "platform/common/ClusterID.h"
#include "support/Namespaces.h"

#include <QByteArray>

#include <cereal/archives/binary.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/unordered_map.hpp>
#include <cereal/types/vector.hpp>

#include <sstream>

namespace IxoEngine {

// The fixed widths and their order are the file format; the reader's ClusterID overload takes the
// same two numbers.
inline void save(cereal::BinaryOutputArchive &archive, const ClusterID &cluster)
{
    archive(quint64(cluster.id()), qint32(cluster.type()));
}

} // namespace IxoEngine

namespace IxoChatEngine {

/// Reads a cereal binary archive that may be damaged. cereal's own loaders allocate whatever a length says.
///
/// An error throws, and leaves the fields and map entries that were read in full.
class CacheReader
{
public:
    static constexpr quint64 maxMapEntries = 100'000;

    explicit CacheReader(const QByteArray &bytes) : m_stream(bytes.toStdString()), m_archive(m_stream) {}

    template <typename... Fields>
    void operator()(Fields &...fields)
    {
        (read(fields), ...);
    }

private:
    template <typename Number>
    Number take()
    {
        Number number{};
        m_archive(number);
        return number;
    }

    /// Every element takes at least a byte.
    std::size_t takeLength()
    {
        const auto length = take<quint64>();
        // in_avail() may be negative at the end of the data; cast to unsigned, that would let any
        // length pass.
        if (length > quint64(std::max<std::streamsize>(m_stream.rdbuf()->in_avail(), 0)))
            throw cereal::Exception("a length exceeds the file");
        return std::size_t(length);
    }

    template <typename Field>
    void read(Field &field)
    {
        if constexpr (std::is_arithmetic_v<Field>)
            field = take<Field>();
        else
            field.serialize(*this);
    }

    // Goes through a byte, since a damaged one such as 7 is no valid bool; any nonzero value reads
    // as true.
    void read(bool &flag) { flag = take<quint8>() != 0; }

    void read(ClusterID &cluster)
    {
        const auto id = take<quint64>();
        cluster = ClusterID(id, ClusterType(take<qint32>()));
    }

    void read(std::string &text)
    {
        std::string bytes(takeLength(), '\0');
        m_archive(cereal::binary_data(bytes.data(), bytes.size()));
        text = std::move(bytes);
    }

    template <typename Element>
    void read(std::vector<Element> &list)
    {
        // Filled aside, so an error midway leaves the field as it was. Growing one by one ties
        // memory to the elements really read.
        std::vector<Element> elements;
        for (std::size_t left = takeLength(); left > 0; --left)
            read(elements.emplace_back());
        list = std::move(elements);
    }

    template <typename Key, typename Value>
    void read(std::unordered_map<Key, Value> &map)
    {
        loadGuardedMap(map);
    }

    template <typename Key, typename Value>
    void loadGuardedMap(std::unordered_map<Key, Value> &map)
    {
        auto left = take<quint64>();
        // Checked before the map is cleared, so an excessive count leaves its content alone.
        if (left > maxMapEntries)
            throw std::runtime_error("data is too big");

        map.clear();
        for (; left > 0; --left) {
            Key key{};
            Value value{};
            (*this)(key, value);
            // Entries go straight into the map, which keeps those read before an error. Of
            // duplicate keys, the first wins.
            map.emplace(key, std::move(value));
        }
    }

    // Declared before the archive, which is constructed on it.
    std::istringstream m_stream;
    cereal::BinaryInputArchive m_archive;
};

/// False when \a bytes are damaged; \a content then holds what came before the damage.
template <typename Content>
bool decodeCache(const QByteArray &bytes, Content &content)
{
    try {
        CacheReader reader(bytes);
        reader(content);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

template <typename Content>
QByteArray encodeCache(const Content &content)
{
    std::ostringstream stream;
    cereal::BinaryOutputArchive archive(stream);
    archive(content);
    return QByteArray::fromStdString(stream.str());
}

} // namespace IxoChatEngine
