// The program of a layer check: the layer's whole library linked with the
// layers below it alone, so that a call into a layer above is an undefined
// symbol and the build fails (CMakeLists.txt, epifront_layer_check).
int main() { return 0; }
