#include "ObjReaderFuzz.h"

#include <gtest/gtest.h>

#include <string>

// Inputs the reader once had to survive, each named after what it exercises;
// inputs found by fuzz_obj_reader go here too. checkObjReader aborts on a
// broken promise, so a regression stops this test.
TEST(ObjReaderRegression, HostileInputsKeepReaderPromises) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"face before any vertex", "f 1 2 3\n"},
        {"face cut at buffer end after slash", std::string("v 1 2 3\nf 1/", 12)},
        {"face cut at buffer end after double slash", std::string("v 1 2 3\nf 1 1 1//", 17)},
        {"texture index past entries", "v 0 0 0\nvt 0 0\nf 1/1 1/2 1/1\n"},
        {"mixed textured and plain faces", "v 0 0 0\nvt 0 0\nf 1/1 1/1 1/1\nf 1 1 1\n"},
        {"huge index", "v 0 0 0\nf 1 1 99999999999999999999999\nf 1 1 1e300\n"},
        {"nul bytes", std::string("v 0 0 0\nf 1\0 1 1\nf 1 1 1\0", 23)},
        {"lone carriage returns", "v 0 0 0\rf 1 1 1\r"},
        {"huge exponent coordinates", "v 1e38 1e39 -1e300\nf 1 1 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        checkObjReader(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    }
}
