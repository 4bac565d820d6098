#pragma once
// The two data modules: shared network clients and the shared images. The program
// (TProgram) owns one of each and hands their clients to whoever talks through them; a
// test may create its own.
#include "foundation/http.h"
#include "foundation/product.h"

#include <QIcon>
#include <QList>

// The client of the fiscal server, the register download and the company-information
// submission.
class TdmMain {
public:
    TdmMain();
    ~TdmMain();
    TdmMain(const TdmMain &) = delete;
    TdmMain &operator=(const TdmMain &) = delete;

    THttpClient IdHTTPSSL;
};

// The shared menu and button images and the client of the currency-rate requests.
class TdmImages {
public:
    TdmImages();
    ~TdmImages();
    TdmImages(const TdmImages &) = delete;
    TdmImages &operator=(const TdmImages &) = delete;

    static constexpr int ImageCount = 45;
    // The 16 × 16 image at Index; a null icon outside 0..44.
    QIcon image(int Index) const;

    THttpClient IdHTTPSSL;

private:
    mutable QList<QIcon> m_images; // made on first use (needs the GUI application)
};
