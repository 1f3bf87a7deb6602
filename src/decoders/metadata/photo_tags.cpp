/*
 * Merges one tag set into another field by field: each optional that `over` holds replaces this
 * one's, even a held 0 rating, and `over`'s keyword list, even an empty one, replaces this one's
 * only when `over` found a keyword tag.
 */
#include "decoders/metadata/photo_tags.h"

namespace orvane::decoders {

void PhotoTags::overlay(const PhotoTags& over) {
    if (over.rating) rating = over.rating;
    if (over.keywords_found) {
        keywords = over.keywords;
        keywords_found = true;
    }
    if (over.camera) camera = over.camera;
    if (over.lens) lens = over.lens;
    if (over.focal_length) focal_length = over.focal_length;
    if (over.aperture) aperture = over.aperture;
    if (over.exposure) exposure = over.exposure;
    if (over.iso) iso = over.iso;
}

}  // namespace orvane::decoders
