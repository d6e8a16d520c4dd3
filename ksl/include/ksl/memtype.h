#pragma once
// Memory categories: a number that travels with every container and every
// engine allocation so that memory can be accounted per subsystem. Storage
// comes from the C heap whatever the category; the category is bookkeeping.
// Any 32-bit value is a valid category; the names below are the groups the
// system uses, kept at fixed numbers because saved statistics refer to them.
#include <cstdint>

struct EMem {
    enum TYPE : uint32_t {
        DEFAULT = 0,
        ANIM = 3,          // animation graphs and their editor classes
        VALIDATOR = 23,    // start-up validator
        FILESYSTEM = 29,   // file system tables and queues
        GAMESCRIPT = 30,   // game-library objects
        GEOMETRY = 47,     // tile builds, connection definitions
        RTTI_FIELDS = 49,  // field lists of class descriptions
        RTTI_OBJECT = 51,  // reflected objects
        PARSER = 57,       // script parser and keyword tables
        CLASS_WRITER = 61, // binary class writer
        RTTI = 62,         // class descriptions and field temporaries
        ENGINE = 72,       // console, jobs, log filter
        COLLISION = 33,    // gathered collision shapes and triangles
        LEVEL_VIEWS = 35,  // view id pools
        UI_SCRIPT = 77,    // UI script interfaces
    };
};
