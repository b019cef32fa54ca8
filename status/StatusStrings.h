#pragma once
// The string-table ids the status model shows, and their built-in Chinese
// texts. A language library may supply other texts for the same ids.
#include <functional>
#include <string>

namespace korven::status {

enum StringId : unsigned {
    IdChinaMobile = 61478,
    IdChinaUnicom = 61480,
    IdSuffixGsm = 61625,
    IdSuffixTdScdma = 61479,
    IdSuffixWcdma = 61966,
    IdSuffixOther = 61576,
    IdRegNoNetwork = 61555,
    IdRegFullService = 61556,
    IdRegSearching = 61557,
    IdRegEmergency = 61558,
    IdRegUnknown = 61559,
    IdDomainNone = 61560,
    IdDomainCsOnly = 61561,
    IdDomainPsOnly = 61562,
    IdDomainPsCs = 61563,
    IdNotRoaming = 61564,
    IdRoaming = 61565,
    IdRoamingPane = 61575,
    IdModeNone = 61566,
    IdModeReserved1 = 61567,
    IdModeReserved2 = 61568,
    IdModeGsmGprs = 61569,
    IdModeReserved4 = 61570,
    IdModeWcdma = 61571,
    IdModeTdScdma = 61977,
    IdSimInvalid = 61572,
    IdSimValid = 61573,
    IdSimAbsentOrLocked = 61574,
    IdSimAbsent = 61942,
    IdSimUnusable = 61974,
    IdSubNone = 61978,
    IdSubGsm = 61979,
    IdSubGprs = 61980,
    IdSubEdge = 61981,
    IdSubWcdma = 61982,
    IdSubHsdpa = 61983,
    IdSubHsupa = 61984,
    IdSubHsupaHsdpa = 61985,
    IdSubTdScdma = 61986,
};

using StringLookup = std::function<std::u16string(unsigned id)>;

// Built-in text of an id above; empty for any other id.
std::u16string builtInStatusText(unsigned id);

} // namespace korven::status
