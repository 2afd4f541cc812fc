# SPDX-License-Identifier: GPL-3.0-or-later
# The Maintainer of the Debian package, who also signs its changelog. Whoever builds a
# package for others sets it:
#   cmake -DNUV_RELEASE=ON -DNUV_PACKAGE_MAINTAINER="Full Name <address>" ...
# or through DEBFULLNAME and DEBEMAIL, which Debian's own packaging tools read. A local
# package (NUV_RELEASE off) may keep the placeholder, whose address is in the reserved
# domain .invalid that no mail reaches; a release package refuses it and any address that
# no one could answer from.

set(nuv_placeholder_maintainer "Nuv local build <local-build@nuv.invalid>")
if("$ENV{DEBEMAIL}" MATCHES "<")
    set(nuv_default_maintainer "$ENV{DEBEMAIL}")
elseif(NOT "$ENV{DEBEMAIL}" STREQUAL "" AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(nuv_default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
    set(nuv_default_maintainer "${nuv_placeholder_maintainer}")
endif()
# Build directories configured earlier hold the former default, at localhost, as their own.
if(NUV_PACKAGE_MAINTAINER STREQUAL "Nuv maintainers <nuv@localhost>")
    unset(NUV_PACKAGE_MAINTAINER CACHE)
endif()
set(NUV_PACKAGE_MAINTAINER "${nuv_default_maintainer}" CACHE STRING
    "Maintainer of the Debian package: Full Name <address>")

if(NOT NUV_PACKAGE_MAINTAINER MATCHES "^[^<>@ ][^<>@]* <[^<>@ ]+@([^<>@ ]+)>$")
    message(FATAL_ERROR "NUV_PACKAGE_MAINTAINER is \"${NUV_PACKAGE_MAINTAINER}\": give it as "
        "Full Name <address>")
endif()
set(nuv_maintainer_host "${CMAKE_MATCH_1}")
if(NUV_RELEASE)
    string(TOLOWER "${nuv_maintainer_host}" nuv_maintainer_host)
    if(NUV_PACKAGE_MAINTAINER STREQUAL nuv_placeholder_maintainer)
        message(FATAL_ERROR "A release package (NUV_RELEASE) names its real maintainer: "
            "-DNUV_PACKAGE_MAINTAINER=\"Full Name <address>\", or DEBFULLNAME and DEBEMAIL "
            "in the environment of a new build directory")
    endif()
    # Reserved for examples and tests (RFC 2606, RFC 6761), or no domain at all.
    if(NOT nuv_maintainer_host MATCHES "[^.]\\.[a-z0-9-]+$"
       OR nuv_maintainer_host MATCHES "(^|\\.)(invalid|example|test|localhost|local|localdomain)$"
       OR nuv_maintainer_host MATCHES "(^|\\.)example\\.(com|net|org)$")
        message(FATAL_ERROR "The maintainer of a release package needs an address that "
            "reaches someone, not one at ${nuv_maintainer_host}: ${NUV_PACKAGE_MAINTAINER}")
    endif()
endif()
