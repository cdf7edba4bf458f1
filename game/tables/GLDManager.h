#pragma once
// Loads every design table once at start-up.
#include <memory>

class GLDManager {
public:
    // The one manager, created on first use.
    static GLDManager& GetInstance();

    // The day table, then the item unlock table.
    void InitGLD();

private:
    static std::unique_ptr<GLDManager> Instance;
};
