package com.quarnell.ombrisk3d.geometry;

/**
 * The two-axis on/off pattern that selects the cells of a tiled surface.
 *
 * Along each axis the pattern repeats with the period filled + empty: the
 * first `filled` cells of a period are on, the next `empty` cells off, the
 * whole pattern shifted by `offset` cells. The counts are brought into the
 * ranges the editor keeps (filled at least 1, empty and offset at least 0),
 * so that no period is zero. The tiling operator of the record says how the
 * two axis tests combine: 1 or, 2 and; 4, and any other value, equality
 * (both or neither).
 */
class KTilePattern {
	// Kept as doubles: sums of two counts stay exact beyond the range of an int.
	var m_filled1:Float;
	var m_filled2:Float;
	var m_period1:Float;
	var m_period2:Float;
	var m_offset1:Float;
	var m_offset2:Float;
	var m_operator:Int;

	public function new(filled1:Int, filled2:Int, empty1:Int, empty2:Int, offset1:Int, offset2:Int, tilingOperator:Int) {
		m_filled1 = filled1 <= 0 ? 1 : filled1;
		m_filled2 = filled2 <= 0 ? 1 : filled2;
		m_period1 = m_filled1 + (empty1 < 0 ? 0 : empty1);
		m_period2 = m_filled2 + (empty2 < 0 ? 0 : empty2);
		m_offset1 = offset1 < 0 ? 0 : offset1;
		m_offset2 = offset2 < 0 ? 0 : offset2;
		m_operator = tilingOperator;
	}

	public function Combine(a:Bool, b:Bool):Bool {
		return switch (m_operator) {
			case KGeometryResource.TILING_OR: a || b;
			case KGeometryResource.TILING_AND: a && b;
			default: a == b;
		}
	}

	/** The cell with axis-1 index i and axis-2 index j (both 0 or more). */
	public function IsCellBuilt(i:Int, j:Int):Bool {
		return Combine((i + m_offset1) % m_period1 < m_filled1, (j + m_offset2) % m_period2 < m_filled2);
	}

	/**
	 * The half-cell test of the skew tiling over a grid of `segments` cells
	 * a side: half row i and half column f, both 0 to 2 segments - 1. Both
	 * axis tests accept a remainder equal to filled.
	 */
	public function IsHalfCellBuilt(i:Int, f:Int, segments:Int):Bool {
		var twice = 2.0 * segments;
		var d = (i - f) + m_offset1 + twice;
		var s = (i + f) + m_offset2 + twice + 1;
		return Combine(d % m_period1 <= m_filled1, s % m_period2 <= m_filled2);
	}
}
