/*
 * Builds a large JSON text by appending to one string, without using the node classes. A small
 * number generator is handed by reference through the helpers, so each value depends on the draws
 * made before it. A fixed head comes first, then cars until the size is nearly reached, then a
 * list of medals that makes up the rest. Scalars are written in quotes and without blanks around
 * them, the way the compact writer puts them.
 */
#include "Game/App/Tests/JsonProfileDocument.h"

#include <cstdint>
#include <cstdio>

namespace apptest
{
namespace
{
// A small fixed generator, so the document is the same everywhere.
struct Lcg
{
    uint32_t state;
    // The state wraps modulo 2^32. The low eight bits are dropped because they repeat after short
    // periods in such a generator.
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

void AppendScalar(std::string& out, Lcg& random, uint32_t kind)
{
    char text[64];
    switch (kind % 7)
    {
    case 0:
        std::snprintf(text, sizeof(text), "\"%d\"", static_cast<int>(random.Next() % 200000) - 100000);
        out += text;
        break;
    case 1:
        std::snprintf(text, sizeof(text), "\"%u.%u\"", random.Next() % 1000, random.Next() % 100 + 1);
        out += text;
        break;
    case 2:
        std::snprintf(text, sizeof(text), "\"0.%09u\"", random.Next() % 999999999 + 1);
        out += text;
        break;
    case 3:
        out += random.Next() % 2 ? "\"True\"" : "\"False\"";
        break;
    case 4:
        out += "\"Ferrante \\\"R\\\" 2\\nline\\ttab\"";
        break;
    case 5:
        out += "\"Ca\xc3\xb1\xc3\xb3n \xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac\"";
        break;
    default:
        std::snprintf(text, sizeof(text), "\"car_%05u\"", random.Next() % 100000);
        out += text;
        break;
    }
}

void AppendCar(std::string& out, Lcg& random, int index)
{
    char key[32];
    std::snprintf(key, sizeof(key), "\"car%d\":{", index);
    out += key;
    const char* fields[] = {"id", "paint", "speed", "ratio", "owned", "name", "label"};
    // The field's index is also its scalar kind, so each car holds all seven kinds once.
    for (int f = 0; f < 7; ++f)
    {
        out += f ? ",\"" : "\"";
        out += fields[f];
        out += "\":";
        AppendScalar(out, random, static_cast<uint32_t>(f));
    }
    out += ",\"upgrades\":[";
    for (int u = 0; u < 6; ++u)
    {
        if (u)
            out += ',';
        AppendScalar(out, random, random.Next());
    }
    out += "],\"setup\":{\"camber\":";
    AppendScalar(out, random, 1);
    out += ",\"springs\":[";
    AppendScalar(out, random, 2);
    out += ',';
    AppendScalar(out, random, 2);
    out += "],\"tyres\":{\"front\":";
    AppendScalar(out, random, 0);
    out += ",\"rear\":";
    AppendScalar(out, random, 0);
    out += "}}}";
}
} // namespace

std::string ProfileDocument(size_t targetBytes)
{
    Lcg random{20261228u};
    std::string out = "{\"version\":\"3\",\"player\":{\"name\":\"Ann Kavra\",\"coins\":\"12500\",\"sound\":\"True\"},"
                      "\"cars\":{";
    int index = 0;
    // One car is written even for a tiny target. The loop may stop 200 bytes short because 40
    // medals of at least 12 bytes each add more than that.
    do
    {
        if (index)
            out += ',';
        AppendCar(out, random, index++);
    } while (out.size() + 200 < targetBytes);
    out += "},\"medals\":[";
    for (int m = 0; m < 40; ++m)
    {
        if (m)
            out += ',';
        out += "[";
        AppendScalar(out, random, 0);
        out += ',';
        AppendScalar(out, random, 3);
        out += "]";
    }
    out += "]}";
    return out;
}
} // namespace apptest
