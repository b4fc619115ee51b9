#pragma once

#include "platform/serverproxy/IRequest.h"

/// Asks for a school's information. The answer goes to the client's other libraries.
struct GetSchoolInfo : Sendable<GetSchoolInfo>
{
    explicit GetSchoolInfo(quint64 schoolId) : schoolId(schoolId) {}

    quint64 schoolId;
};
