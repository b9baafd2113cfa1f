// Base caller: product information (version, texts, procedure names).
#pragma once

namespace qkcore {

class AboutQK {
public:
    float productVersion() const { return 3.0008f; }
    const char* productName() const;
    const char* productPatents() const;
    int numProcedures() const { return 3; }
    /// The procedure name for 0..3; "Illegal Procedure Index" for any other index.
    const char* procedureName(int i) const;
};

} // namespace qkcore
