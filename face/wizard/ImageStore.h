#pragma once

#include <string>
#include <vector>

class Bitmap;

// The face creator's images by name: the prepared photos, the handle sprites
// and the intermediate renders of the texture steps. The names look like
// file names but are only keys. Lookups compare whole names byte by byte.
class ImageStore {
public:
    ImageStore() = default;
    ImageStore(const ImageStore&) = delete;
    ImageStore& operator=(const ImageStore&) = delete;
    ~ImageStore();

    // The stored image, or null.
    Bitmap* find(const char* name) const;
    // Copies bitmap into the entry of that name, which keeps its address when
    // it exists already; otherwise appends a new copy.
    void put(const char* name, const Bitmap& bitmap);
    // The stored image; a name not stored yet gets an empty one first.
    Bitmap* get(const char* name);
    // Releases every image and forgets every name.
    void clear();
    int size() const { return int(names.size()); }

private:
    std::vector<std::string> names;
    std::vector<Bitmap*> bitmaps;
};

// The process-wide store, made on first use and kept until exit.
ImageStore& imageStore();
