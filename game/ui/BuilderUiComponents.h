#pragma once
// Makes the routine builder's and the outfit and shoes screens' components known to scene and template files.
void RegisterBuilderUiComponents();
