// encore_contact_sheet ASSETS_DIR OUT.png: every move at four moments, every dancer in three outfits and both
// stage sets, drawn through the game's renderer into one picture to look at.
#include "ArtPreview.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: encore_contact_sheet ASSETS_DIR OUT.png\n";
        return 2;
    }
    std::string error;
    if (!artpreview::WriteContactSheet(argv[1], argv[2], error)) {
        std::cerr << "contact sheet: " << error << "\n";
        return 1;
    }
    std::cout << "contact sheet: " << argv[2] << "\n";
    return 0;
}
