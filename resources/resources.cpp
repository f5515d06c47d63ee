// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures are compiled into this library; nothing else lives here.
