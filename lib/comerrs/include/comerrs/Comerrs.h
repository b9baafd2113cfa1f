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

/// Looks up the AppID of a registered server under its class key ("CLSID\{...}" among the classes
/// below HKLM\SOFTWARE\Classes). Returns 1 when the class key, its "AppID" value (at most 100
/// bytes) and that AppID's key exist, else 0. It grants no launch or access rights and sets no
/// run-as identity: grants to everyone have no meaning for this platform's in-process servers.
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
