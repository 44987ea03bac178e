package com.quarnell.ombrisk3d.geometry;

/**
 * One vertex of a polygon contour: the index of a mesh vertex and the flags
 * of the contour segment that leaves it.
 */
class KEdgeVertex {
	/** Index of the vertex in the mesh; only its position is read. */
	public var index:Int;

	/** 1 when the segment to the next vertex is an outline edge, 0 for a bridge or a diagonal already cut. */
	public var edgeFlag:Int;

	/** Carried with the vertex wherever it goes (the smooth flag of a letter's outline point). */
	public var userFlag:Int;

	public function new(index:Int, edgeFlag:Int, userFlag:Int) {
		this.index = index;
		this.edgeFlag = edgeFlag;
		this.userFlag = userFlag;
	}

	public function Clone():KEdgeVertex {
		return new KEdgeVertex(index, edgeFlag, userFlag);
	}

	/** A copy of a contour list whose records are copies too. */
	public static function CloneContours(contours:Array<Array<KEdgeVertex>>):Array<Array<KEdgeVertex>> {
		return [for (contour in contours) [for (r in contour) r.Clone()]];
	}
}
