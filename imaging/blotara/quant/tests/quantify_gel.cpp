// quantify_gel.cpp -- test driver: reads a gel through imag and object outlines from a text file
// (one object a line: its name, then x y pairs of its vertices), quantifies every object with one
// background method and writes the export table with every column switched on.
#include "quant/QntCoordinator.h"
#include "quant/VBlobList.h"

#include <drawobj/MPolyline.h>
#include <imag/TiffImg.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: quantify_gel GEL OUTLINES METHOD OUT\n";
        return 2;
    }
    TiffImg gel(argv[1], 1);
    if (gel.getError() != 0) {
        std::cerr << "quantify_gel: cannot read the gel " << argv[1] << "\n";
        return 1;
    }
    std::ifstream outlines(argv[2]);
    if (!outlines) {
        std::cerr << "quantify_gel: cannot read " << argv[2] << "\n";
        return 1;
    }
    CBgCorrectionSettings settings;
    settings.method = std::atoi(argv[3]);
    SetVolumeReportOptions(CVolumeReportOptions());
    QntCoordinator coordinator;
    VBlobList results;
    std::string line;
    while (std::getline(outlines, line)) {
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> name))
            continue;
        std::vector<CPoint> points;
        for (long x = 0, y = 0; fields >> x >> y;)
            points.emplace_back(static_cast<int>(x), static_cast<int>(y));
        PointList list;
        for (CPoint& p : points)
            list.push_back(&p);
        MPolygon polygon(list);
        polygon.setName(name);
        if (!coordinator.quantifyObject(&polygon, &settings, &gel, nullptr)) {
            std::cerr << "quantify_gel: " << name << " was not quantified\n";
            return 1;
        }
        QntRef<QntResult> blob = QntRef<QntResult>::adopt(dynamic_cast<QntResult*>(polygon.getOwner()));
        polygon.setOwner(nullptr);
        results.add(blob.get());
    }
    std::FILE* out = std::fopen(argv[4], "w");
    if (!out) {
        std::cerr << "quantify_gel: cannot write " << argv[4] << "\n";
        return 1;
    }
    results.exportText(out);
    if (std::fclose(out) != 0) {
        std::cerr << "quantify_gel: cannot write " << argv[4] << "\n";
        return 1;
    }
    return 0;
}
