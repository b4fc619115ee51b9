#pragma once

#include "platform/common/ClusterID.h"
#include "support/Namespaces.h"

#include <string>
#include <unordered_map>
#include <vector>

// What four of the five cache files hold; the fifth is beside UnknownMessageManager. The files name no field
// and carry no version: the types and the order in each serialize() are the format. Texts are UTF-8.

namespace IxoChatEngine {

using FraudComplaintText = std::string;

/// By user id, then owner id, then navigation item.
using NavigationInfo = std::unordered_map<quint64, std::unordered_map<quint64, std::unordered_map<int, int>>>;

struct SurveyInfo
{
    template <typename Archive>
    void serialize(Archive &archive)
    {
        archive(msgTime, tips, pic, url, coverImageId);
    }

    quint32 msgTime = 0;
    std::string tips;
    std::string pic;
    std::string url;
    std::string coverImageId;
};

struct SurveyData
{
    template <typename Archive>
    void serialize(Archive &archive)
    {
        archive(isVisible, isUnread, info);
    }

    bool isVisible = false;
    bool isUnread = false;
    SurveyInfo info;
};

/// By user id.
using SurveyDataMap = std::unordered_map<quint64, SurveyData>;

struct SensitiveInfo
{
    template <typename Archive>
    void serialize(Archive &archive)
    {
        archive(cluster, msgID, time, flag, infoType);
    }

    ClusterID cluster;
    quint64 msgID = 0;
    quint32 time = 0;
    quint32 flag = 1;
    quint32 infoType = 0;
};

using SensitiveInfoMap = std::unordered_map<ClusterID, std::vector<SensitiveInfo>>;

struct SensitiveWordsCache
{
    template <typename Archive>
    void serialize(Archive &archive)
    {
        archive(carriedText, pattern, infos);
    }

    /// Only written back.
    std::string carriedText;
    std::string pattern;
    SensitiveInfoMap infos;
};

} // namespace IxoChatEngine
