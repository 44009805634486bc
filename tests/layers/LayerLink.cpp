// The program a layer's library is linked into whole (see tevra_layer in the top CMakeLists.txt):
// it does nothing, and builds only when every symbol the layer uses comes from it or a layer below.
int main() { return 0; }
