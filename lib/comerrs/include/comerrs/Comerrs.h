// Comerrs.h -- error-text decoding, server security set-up and narrow/wide string copies for the
// suite's COM programs.
#pragma once

#include <com/Types.h>

#include <string>

/// Decodes a COM result code or a Windows error code. *name receives the symbolic name ("E_FAIL",
/// "ERROR_FILE_NOT_FOUND", "Unknown or new error", or empty for interface- and control-specific
/// codes), *text the message text (empty when there is none; interface- and control-specific codes
/// get a fixed explanation). Either pointer may be null. The texts live in buffers of the calling
/// thread that the next call overwrites: copy them first.
void DecodeHResult(long code, const char** name, const char** text);

/// Lets everyone launch and call a registered local server, which runs as the interactive user:
/// under the AppID key named by the "AppID" value (at most 100 bytes) of its class key ("CLSID\{...}"
/// among the classes below HKLM\SOFTWARE\Classes) it writes "AccessPermission" and
/// "LaunchPermission" (108-byte self-relative descriptors granting everyone the execute right) and
/// "RunAs" = "Interactive User", each only after the one before succeeded. Returns 1 when all three
/// were written; 0, with nothing written, when the class key, the value or the AppID key is missing.
int SetSecurity(const GUID& clsid);

/// The class key text that SetSecurity looks under: "CLSID\{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string ClsidKeyText(const GUID& clsid);

/// *out := a malloc'ed multibyte copy of text converted in the current locale (the caller frees it
/// with free); null when text is null or cannot be converted.
void wcstotstr(const char** out, const wchar_t* text);
/// *out := a malloc'ed copy of the wide text (null for null).
void wcstotstr(const wchar_t** out, const wchar_t* text);
/// A malloc'ed wide copy of text converted in the current locale; an empty text gives an empty
/// string, never null (null only for a null text, a conversion failure or no memory).
const wchar_t* tstrtowcs(const char* text);
/// A malloc'ed copy of the wide text.
const wchar_t* tstrtowcs(const wchar_t* text);
