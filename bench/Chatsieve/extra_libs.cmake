# The filter benchmark compares with PCRE2 running equivalent expressions.
pkg_check_modules(PCRE2_8 REQUIRED IMPORTED_TARGET libpcre2-8)
list(APPEND VY_BENCH_EXTRA PkgConfig::PCRE2_8)
