// IDLink.cpp -- ID links between table fields and record values, keys and their SQL text.
#include <ledgrid/LinkTable.h>

#include <os/Numbers.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <limits>

IMPLEMENT_DYNAMIC(CTranslateIntValue, CObject)
IMPLEMENT_DYNAMIC(CTranslateStrValue, CObject)

CIDLink::CIDLink(unsigned nVarID, unsigned nValIndex, CLedgrid* pBox, CLinkTable* pTable, void* pField,
                 FieldType type, BOOL bIntValue, BOOL bVarSize, const CRuntimeClass* pTranslator)
    : m_nVarID(nVarID), m_nValIndex(nValIndex), m_pField(pField), m_pBox(pBox), m_pTable(pTable),
      m_nFieldType(type), m_bIntValue(bIntValue), m_bVarSize(bVarSize)
{
    if (pBox)
        pBox->GetResourceID(nVarID, &m_nKind, nullptr, &m_pMC);
    m_nCopies = m_pMC ? m_pMC->GetNumItems() : 1;
    if (pTranslator && pTranslator->m_pfnCreateObject)
        m_pTranslator.reset(pTranslator->CreateObject());
    if (m_bVarSize)
        m_readPos.assign(std::size_t(m_nCopies > 0 ? m_nCopies : 1), 0);
}

CIDLink::~CIDLink() = default;

// A column may hold any float; one past the int range ends at the range's end instead of being
// undefined, and a NaN reads as 0.
static int truncToInt(float f)
{
    if (std::isnan(f))
        return 0;
    const double t = std::trunc(double(f));
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(t);
}

BOOL CIDLink::IsValueOf(unsigned nIndex, BOOL bInteger) const
{
    return m_nValIndex == nIndex && bInteger == (m_bIntValue ? 1 : 0);
}

BOOL CIDLink::ReadField(int nCopy)
{
    int value = 0;
    std::string text;
    switch (m_nFieldType) {
    case FIELD_INT:
        value = *static_cast<int*>(m_pField);
        text = std::to_string(value);
        break;
    case FIELD_FLOAT:
        // Toward zero for an integer value; six decimals for a text.
        value = truncToInt(*static_cast<float*>(m_pField));
        text = os::format("%f", double(*static_cast<float*>(m_pField)));
        break;
    case FIELD_STRING:
        text = *static_cast<std::string*>(m_pField);
        value = os::atoi(text.c_str());
        break;
    case FIELD_TIME:
        value = int(static_cast<CTime*>(m_pField)->GetTime());
        break;
    }
    if (m_bIntValue) {
        if (auto* t = dynamic_cast<CTranslateIntValue*>(m_pTranslator.get()))
            if (!t->OnReadFromDB(&value, m_pField))
                return FALSE;
        if (m_bVarSize)
            return m_pBox->AddVarSzArrElement(m_nVarID, value, nCopy);
        return m_pBox->WriteIntValue(m_nVarID, value, m_nValIndex, nCopy);
    }
    if (auto* t = dynamic_cast<CTranslateStrValue*>(m_pTranslator.get()))
        if (!t->OnReadFromDB(&text, m_pField))
            return FALSE;
    if (m_bVarSize)
        return m_pBox->AddVarSzArrElement(m_nVarID, text.c_str(), nCopy);
    return m_pBox->WriteStrValue(m_nVarID, text.c_str(), m_nValIndex, nCopy);
}

// The next array element of a variable-size link, advancing its read position.
bool CIDLink::nextElement(int nCopy, int& value, std::string& text)
{
    const int c = nCopy < 0 ? 0 : nCopy;
    if (std::size_t(c) >= m_readPos.size())
        return false;
    int size = 0;
    if (m_bIntValue) {
        int* data = nullptr;
        if (!m_pBox->GetVarSzIntArray(m_nVarID, size, &data, nCopy) || m_readPos[std::size_t(c)] >= size)
            return false;
        value = data[m_readPos[std::size_t(c)]++];
    } else {
        std::string* data = nullptr;
        if (!m_pBox->GetVarSzStrArray(m_nVarID, size, &data, nCopy) || m_readPos[std::size_t(c)] >= size)
            return false;
        text = data[m_readPos[std::size_t(c)]++];
    }
    return true;
}

void CIDLink::WriteField(int nCopy)
{
    int value = 0;
    std::string text;
    if (m_bVarSize) {
        if (!nextElement(nCopy, value, text)) {
            // Used up: a converted float of an empty text; every other field stays as it is.
            if (m_nFieldType == FIELD_FLOAT && !m_bIntValue)
                *static_cast<float*>(m_pField) = float(CLedgrid::_ttof(""));
            return;
        }
    } else if (m_bIntValue) {
        m_pBox->ReadIntValue(m_nVarID, value, m_nValIndex, nCopy);
    } else {
        m_pBox->ReadStrValue(m_nVarID, text, m_nValIndex, nCopy);
    }
    if (m_bIntValue) {
        if (auto* t = dynamic_cast<CTranslateIntValue*>(m_pTranslator.get()))
            t->OnWriteToDB(&value, m_pField);
    } else if (auto* t = dynamic_cast<CTranslateStrValue*>(m_pTranslator.get())) {
        t->OnWriteToDB(&text, m_pField);
    }
    switch (m_nFieldType) {
    case FIELD_INT:
        *static_cast<int*>(m_pField) = m_bIntValue ? value : os::atoi(text.c_str());
        break;
    case FIELD_FLOAT:
        *static_cast<float*>(m_pField) = m_bIntValue ? float(value) : float(CLedgrid::_ttof(text.c_str()));
        break;
    case FIELD_STRING:
        *static_cast<std::string*>(m_pField) = m_bIntValue ? std::to_string(value) : text;
        break;
    case FIELD_TIME:
        *static_cast<CTime*>(m_pField) = CTime(std::time_t(value));
        break;
    }
}

CSearchKey* CIDLink::CreateRecordKey(void* pVariable, BOOL bQuote)
{
    if (m_bVarSize)
        return nullptr;
    CSearchKey* key = nullptr;
    // int fields make integer keys, string fields string keys; float and time links make none.
    if (m_nFieldType == FIELD_INT)
        key = new CIntSearchKey;
    else if (m_nFieldType == FIELD_STRING)
        key = new CStrSearchKey;
    else
        return nullptr;
    key->m_pValue = m_pField;
    key->m_pField = pVariable;
    key->m_pOwnerTable = m_pTable;
    key->m_pLink = this;
    key->m_bQuote = bQuote;
    key->m_nKind = CSearchKey::RECORD;
    return key;
}

void CIDLink::CleanValue()
{
    if (!m_bIntValue && !m_bVarSize)
        m_pBox->CleanStrValue(m_nVarID, m_nValIndex, -1);
}

void CIDLink::EmptyArray()
{
    if (m_bVarSize)
        m_pBox->EmptyVarSzArrays(m_nVarID);
}

void CIDLink::RewindArray()
{
    for (int& p : m_readPos)
        p = 0;
}

BOOL CIDLink::IsArrayDone(int nCopy)
{
    if (!m_bVarSize)
        return TRUE;
    const int c = nCopy < 0 ? 0 : nCopy;
    if (std::size_t(c) >= m_readPos.size())
        return TRUE;
    return m_readPos[std::size_t(c)] >= m_pBox->GetVarSzArraySize(m_nVarID, nCopy);
}

// ---- keys ----

static std::string quoted(const std::string& text)
{
    // Inner quotes are doubled, so a value can never end the literal and go on as SQL.
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

std::string CIntSearchKey::GetValueText() const
{
    const std::string text = std::to_string(*static_cast<int*>(m_pValue));
    return m_bQuote ? quoted(text) : text;
}

CDBParam CIntSearchKey::GetValueParam() const
{
    const int value = *static_cast<int*>(m_pValue);
    if (m_bQuote)
        return std::to_string(value);
    return static_cast<long long>(value);
}

void CIntSearchKey::Apply()
{
    if (m_nKind == SEARCH)
        *static_cast<int*>(m_pField) = *static_cast<int*>(m_pValue);
    else if (m_nKind == RECORD && m_pLink)
        m_pLink->WriteField(-1);
}

static bool isIntegerLiteral(const std::string& text)
{
    const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    return first < text.size() && std::all_of(text.begin() + std::ptrdiff_t(first), text.end(),
                                              [](char c) { return c >= '0' && c <= '9'; });
}

std::string CStrSearchKey::GetValueText() const
{
    const std::string& text = *static_cast<std::string*>(m_pValue);
    // An unquoted key serves a number column kept in a string; any other text would be spliced
    // into the statement as SQL, so it goes in as a literal instead.
    return m_bQuote || !isIntegerLiteral(text) ? quoted(text) : text;
}

CDBParam CStrSearchKey::GetValueParam() const
{
    const std::string& text = *static_cast<std::string*>(m_pValue);
    if (m_bQuote || !isIntegerLiteral(text))
        return text;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // Digits beyond the range stay text: the database compares them as it would their literal.
    if (errno == ERANGE)
        return text;
    return value;
}

int CStrSearchKey::GetIntValue() const
{
    return os::atoi(static_cast<std::string*>(m_pValue)->c_str());
}

void CStrSearchKey::Apply()
{
    if (m_nKind == SEARCH)
        *static_cast<std::string*>(m_pField) = *static_cast<std::string*>(m_pValue);
    else if (m_nKind == RECORD && m_pLink)
        m_pLink->WriteField(-1);
}
