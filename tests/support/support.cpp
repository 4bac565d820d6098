// Keeps the support library non-empty; the helpers are header-only or added beside.
namespace zentavor_testsupport { int anchor = 0; }
