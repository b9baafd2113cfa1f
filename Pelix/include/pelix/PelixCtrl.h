// PelixCtrl.h -- the interface of the automation object that -auto links the scan controller to.
#pragma once

#include <com/Unknown.h>

// {5E1A7C21-3B0D-4F62-9A8E-2C41D07B6A13}
inline constexpr CLSID CLSID_ZQPelixCtrl{
    0x5E1A7C21, 0x3B0D, 0x4F62, {0x9A, 0x8E, 0x2C, 0x41, 0xD0, 0x7B, 0x6A, 0x13}};
// {5E1A7C22-3B0D-4F62-9A8E-2C41D07B6A13}
inline constexpr IID IID_IZQPelixCtrl{
    0x5E1A7C22, 0x3B0D, 0x4F62, {0x9A, 0x8E, 0x2C, 0x41, 0xD0, 0x7B, 0x6A, 0x13}};

/// The automation server's interface. The scan controller calls only the thirteenth method of
/// the table (counting the three of IUnknown) at start-up and the fourteenth at shutdown; the
/// methods between are the server's own and keep their places.
struct IZQPelixCtrl : IUnknown {
    static constexpr const IID& iid() { return IID_IZQPelixCtrl; }
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT Reserved9() = 0;
    virtual HRESULT Reserved10() = 0;
    virtual HRESULT Reserved11() = 0;
    virtual HRESULT Reserved12() = 0;
    /// Start-up: the link is up unless the result is a positive status.
    virtual HRESULT PelixStarted() = 0;
    /// Shutdown.
    virtual HRESULT PelixStopping() = 0;
};
