// The platform's OLE error exception and the values a dispatch property put takes.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/Exception.h"

using HRESULT = std::int32_t;
using DISPID = std::int32_t;

// The failure statuses the control reports, with the system's texts for them.
namespace olestatus {
constexpr HRESULT Fail = static_cast<HRESULT>(0x80004005);        // "Unspecified error"
constexpr HRESULT InvalidArg = static_cast<HRESULT>(0x80070057);  // "The parameter is incorrect."
constexpr HRESULT MemberNotFound = static_cast<HRESULT>(0x80020003);  // "Member not found."
constexpr HRESULT TypeMismatch = static_cast<HRESULT>(0x80020005);    // "Type mismatch."
}  // namespace olestatus

// A failure status from a control, with the control's or the system's text for it.
class EOleException : public Exception {
  public:
    EOleException(const std::string& message, HRESULT errorCode, std::string source)
        : Exception(message), ErrorCode(errorCode), Source(std::move(source)) {}

    HRESULT ErrorCode;
    std::string Source;
};

// One VARIANT argument of a property put: VARIANT_BOOL, a 32-bit integer or a BSTR.
using OleVariant = std::variant<bool, std::int32_t, std::wstring>;
