// The generated sample game folder (the sample-game target's output beside
// the test programs) as the tests of its windows read it: its files, its
// pictures and their sizes, and the items of its equipment tables with the
// parts they are worn on and the size of their pictures.
#pragma once

#include <string>
#include <vector>

// The bytes of a file of the sample folder, by its game path ("\ui\..." or
// "ui/..."); empty when it cannot be read.
std::string ReadSampleGameFile(const std::string& gamePath);

// Where the sample folder is, to name it in a failure.
std::string SampleGameFolder();

struct SamplePicture {
    std::string name;  // the game path, or the file name of an item picture
    int w = 0, h = 0;  // its size in pixels; 0 x 0 when it cannot be read
};

// A picture of the sample folder by its game path ("\spr\...spr").
SamplePicture SamplePictureOf(const std::string& gamePath);

// Every item picture of the sample folder (its "spr/item" files) that can
// be read, by file name in order.
std::vector<SamplePicture> SampleItemPictures();

struct SampleWornItem {
    std::string name, picture;  // the table's name and icon
    int w = 0, h = 0;           // the picture's size in pixels; 0 x 0 when it cannot be read
    int part = 0;               // the equipment part it is worn on
};

// Every row of the sample's equipment tables, once for each part it can be
// worn on (both kinds of weapon on the weapon part, a ring on either hand),
// with the size of its picture (the icon's name with ".spr").
std::vector<SampleWornItem> SampleWornItems();
