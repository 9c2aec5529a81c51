// Reads and decodes the codewords of the lattice a DotCode search grew.
#pragma once

struct DotcodeContainer;

class DotcodeDecoder {
public:
    explicit DotcodeDecoder(DotcodeContainer* container_) : container(container_) {}

    DotcodeContainer* container;  // the front object's, not owned
};
