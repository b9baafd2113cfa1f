// Toolkit.h -- the toolkit's window classes, as far as the fixture needs them.
#pragma once

class wxWindow {
public:
    virtual ~wxWindow() = default;
};

class wxDialog : public wxWindow { };
