#pragma once

#include "IxoChatEngine/SignalTypes.h"

#include <QMetaType>

#include <map>
#include <string>
#include <tuple>

/// For each cluster: the snapshot's time tag, its format version and its JSON text. In version 1 the members
/// "h" and "e" count the pending homework and exams.
using MapTaskSnapshot = std::map<IxoEngine::ClusterID, std::tuple<quint64, quint32, std::string>>;

/// For each cluster: its homework count and its exam count.
using MapTaskNum = std::map<IxoEngine::ClusterID, std::tuple<int, int>>;

Q_DECLARE_METATYPE(MapTaskSnapshot)
