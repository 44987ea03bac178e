package com.quarnell.ombrisk3d.geometry;

import com.quarnell.ombrisk3d.math.KFloat32.Round as F;

/**
 * The builds of the contour records: the radial and linear extrusions of a
 * 2D profile, and the letters of a 3D text.
 *
 * A profile (flag EXTRUDE_PROFILE) gives each contour its own surface and
 * its own rings of vertices; its walls wind by the order of the points and
 * a closed linear prism gets a cap on each end when the editor could cut
 * one (flag EXTRUDE_CAPPED). A letter's contours come with their holes
 * already bridged in (the repeated points are the bridges' ends): one
 * surface, walls whose diagonals alternate, smooth where the outline is
 * curved, and front and back caps, or a flat face for a letter that is not
 * solid (no EXTRUDE_SOLID).
 */
class KExtrudeBuilder {
	var m_resource:KGeometryResource;
	var m_shapes:Array<Array<KShapePoint>>;

	/** The new points of the record, numbered over all contours in order. */
	var m_newX:Array<Float> = [];
	var m_newY:Array<Float> = [];

	public function new(resource:KGeometryResource, shapes:Array<Array<KShapePoint>>) {
		m_resource = resource;
		m_shapes = shapes;
		for (shape in shapes)
			for (p in shape)
				if (p.repeat < 0) {
					m_newX.push(p.x);
					m_newY.push(p.y);
				}
	}

	/** Each contour turned about the line `height` below its lowest point, parallel to x, in `segments` steps. */
	public function Radial(height:Float, segments:Int, flags:Int):Bool {
		var r = m_resource;
		segments = KClamps.RangeInt(segments, 3, 100);
		var h = F(height) * 1000.0;
		var points = ProfilePoints();
		var vertexCount = 0.0;
		for (p in points)
			if (p.length >= 4)
				vertexCount += (p.length >> 1) * segments;
		r.Clear();
		if (vertexCount == 0)
			return true;
		if (!r.CreateVertices(KGeometryResource.ToCount(vertexCount)))
			return false;
		var base = 0;
		for (p in points) {
			var n = p.length >> 1;
			if (n < 2)
				continue;
			// The profile's own y runs downward: the lowest point has the largest.
			var lowest = -p[1] * 1000.0;
			for (k in 0...n)
				lowest = Math.max(lowest, -p[2 * k + 1] * 1000.0);
			for (ring in 0...segments) {
				var angle = ring * 2.0 * Math.PI / segments;
				var cosine = Math.cos(angle);
				var sine = Math.sin(angle);
				for (k in 0...n) {
					var radius = h + lowest + p[2 * k + 1] * 1000.0;
					r.SetVertex(base + ring * n + k, p[2 * k], (radius * cosine - h - lowest) * 0.001, radius * sine * 0.001);
				}
			}
			base += n * segments;
		}
		if (!Walls(points, segments, segments, (flags & KGeometryResource.EXTRUDE_CLOSED) != 0, false, false))
			return false;
		r.UpdateNormals();
		return true;
	}

	/** The contours pushed along z: a profile's prism, or a letter. */
	public function Linear(height:Float, segments:Int, flags:Int):Bool {
		if ((flags & KGeometryResource.EXTRUDE_PROFILE) == 0)
			return Letter(height, segments, flags);
		var r = m_resource;
		segments = KClamps.RangeInt(segments, 1, 100);
		var h = F(height) * 1000.0;
		var points = ProfilePoints();
		var vertexCount = 0.0;
		for (p in points)
			if (p.length >= 4)
				vertexCount += (p.length >> 1) * (segments + 1);
		r.Clear();
		if (vertexCount == 0)
			return true;
		if (!r.CreateVertices(KGeometryResource.ToCount(vertexCount)))
			return false;
		var base = 0;
		for (p in points) {
			var n = p.length >> 1;
			if (n < 2)
				continue;
			for (ring in 0...segments + 1) {
				var z = -(h / segments * ring - 0.5 * h) * 0.001;
				for (k in 0...n)
					r.SetVertex(base + ring * n + k, p[2 * k], p[2 * k + 1], z);
			}
			base += n * (segments + 1);
		}
		var closed = (flags & KGeometryResource.EXTRUDE_CLOSED) != 0;
		if (!Walls(points, segments, segments + 1, closed, true, closed && (flags & KGeometryResource.EXTRUDE_CAPPED) != 0))
			return false;
		r.UpdateNormals();
		return true;
	}

	/**
	 * The surface of each contour with two faces for each edge in each
	 * segment (edge flags 1, 1, 0, smooth); a linear prism with `caps` gets
	 * the cap over its first ring, mirrored onto its last, unless the
	 * contour's edges cross or it cannot be cut.
	 */
	function Walls(points:Array<Array<Float>>, segments:Int, rings:Int, closed:Bool, linear:Bool, caps:Bool):Bool {
		var r = m_resource;
		var base = 0;
		for (p in points) {
			var n = p.length >> 1;
			var edges = n < 2 ? 0 : (closed ? n : n - 1);
			var surface = r.CreateSurface();
			if (!r.CreateFaces(surface, KGeometryResource.ToCount(edges * segments * 2.0)))
				return false;
			if (n < 2)
				continue;
			// A closed contour turned about the axis clockwise (x right, y up)
			// would come out inside-out: its walls are turned over, each quad
			// keeping its diagonal as the edge that is not drawn.
			var turned = !linear && closed && ClockwiseOnScene(p);
			var face = 0;
			for (j in 0...segments) {
				var k = linear ? j + 1 : (j + 1 < segments ? j + 1 : 0);
				for (e in 0...edges) {
					var m = (e + 1) % n;
					if (linear) {
						WallFace(surface, face++, base + j * n + e, base + j * n + m, base + k * n + m);
						WallFace(surface, face++, base + k * n + m, base + k * n + e, base + j * n + e);
					} else if (turned) {
						WallFace(surface, face++, base + j * n + m, base + j * n + e, base + k * n + e);
						WallFace(surface, face++, base + k * n + e, base + k * n + m, base + j * n + m);
					} else {
						WallFace(surface, face++, base + k * n + e, base + j * n + e, base + j * n + m);
						WallFace(surface, face++, base + j * n + m, base + k * n + m, base + k * n + e);
					}
				}
			}
			if (caps) {
				// Cut without a reference normal, so that the caps face the way
				// the walls do, whichever way the contour runs; the crossing test
				// looks along the prism's axis.
				var cap = [for (e in 0...n) new KEdgeVertex(base + e, 1, 0)];
				var triangulation = new KTriangulation();
				if (!triangulation.HasEdgeCrossing(cap, r.positions, 0, 0, 1))
					triangulation.Triangulate(cap, r.positions, surface, 0, 0, 0, true, n * segments, true);
			}
			base += n * rings;
		}
		return true;
	}

	/** The contour's points (x, y up) run clockwise: its signed area is negative. */
	static function ClockwiseOnScene(p:Array<Float>):Bool {
		var n = p.length >> 1;
		var area = 0.0;
		for (h in 0...n) {
			var m = (h + 1) % n;
			area += p[2 * h] * p[2 * m + 1] - p[2 * m] * p[2 * h + 1];
		}
		return area < 0.0;
	}

	static inline function WallFace(surface:KGeometrySurface, face:Int, a:Int, b:Int, c:Int):Void {
		// The diagonal of each quad is not drawn as a line.
		surface.SetFace(face, a, b, c, 3);
		surface.SetShading(face, KGeometrySurface.SMOOTH_FACE);
	}

	/** x, y of every point of every contour; a repeat has the position of the new point it names. */
	function ProfilePoints():Array<Array<Float>> {
		var result = [];
		for (shape in m_shapes) {
			var p = [];
			for (point in shape) {
				if (point.repeat < 0) {
					p.push(point.x);
					p.push(point.y);
				} else if (m_newX.length > 0) {
					var t = point.repeat < m_newX.length ? point.repeat : 0;
					p.push(m_newX[t]);
					p.push(m_newY[t]);
				}
			}
			result.push(p);
		}
		return result;
	}

	/**
	 * A letter: d new points; solid, segments + 1 layers of them from
	 * z = +height/2 down to -height/2 (vertex j d + t is point t on layer j),
	 * else one layer at z = 0.
	 */
	function Letter(height:Float, segments:Int, flags:Int):Bool {
		var r = m_resource;
		segments = KClamps.RangeInt(segments, 1, 20);
		var solid = (flags & KGeometryResource.EXTRUDE_SOLID) != 0;
		var h = F(height) * 1000.0;
		var d = m_newX.length;
		var vertexCount = solid ? (segments + 1) * d : d;
		r.Clear();
		if (vertexCount == 0)
			return true;
		if (!r.CreateVertices(vertexCount))
			return false;
		for (t in 0...d) {
			if (solid) {
				for (j in 0...segments + 1)
					r.SetVertex(j * d + t, m_newX[t], m_newY[t], ((h / segments) * j - 0.5 * h) * -0.001);
			} else {
				r.SetVertex(t, m_newX[t], m_newY[t], 0.0);
			}
		}

		// The records: a new point is its own vertex with an outline edge to
		// the next point; a repeat (a bridge's end) names a new point and
		// leaves the segment after it without an edge.
		var contours:Array<Array<KEdgeVertex>> = [];
		var t = 0;
		for (shape in m_shapes) {
			var records = [];
			for (point in shape) {
				var smooth = point.smooth ? 1 : 0;
				if (point.repeat < 0)
					records.push(new KEdgeVertex(t++, 1, smooth));
				else
					records.push(new KEdgeVertex(point.repeat < d ? point.repeat : 0, 0, smooth));
			}
			contours.push(records);
		}
		var caps = KEdgeVertex.CloneContours(contours);

		var surface = r.CreateSurface();
		var wallFaces = 0.0;
		if (solid)
			for (contour in contours)
				for (record in contour)
					if (record.edgeFlag == 1)
						wallFaces += 2 * segments;
		if (!r.CreateFaces(surface, KGeometryResource.ToCount(wallFaces)))
			return false;
		var triangulation = new KTriangulation();
		if (solid) {
			// The diagonal of the wall quads changes direction from one quad to
			// the next, across layers and contours alike.
			var alternate = true;
			var face = 0;
			for (contour in contours) {
				var n = contour.length;
				for (g in 0...segments) {
					for (i in 0...n) {
						var v = contour[i];
						if (v.edgeFlag != 1)
							continue;
						var w = contour[(i + 1) % n];
						var v0 = v.index + d * g;
						var v1 = v.index + d * (g + 1);
						var w0 = w.index + d * g;
						var w1 = w.index + d * (g + 1);
						var shading = v.userFlag != 0 ? KGeometrySurface.SMOOTH_FACE : 0;
						if (alternate) {
							surface.SetFace(face, v0, w0, w1, 3);
							surface.SetShading(face++, shading);
							surface.SetFace(face, w1, v1, v0, 3);
							surface.SetShading(face++, shading);
						} else {
							surface.SetFace(face, v1, w0, w1, 6);
							surface.SetShading(face++, shading);
							surface.SetFace(face, w0, v1, v0, 6);
							surface.SetShading(face++, shading);
						}
						alternate = !alternate;
					}
				}
			}
			// A letter whose caps cannot be cut is drawn empty.
			if (triangulation.TriangulateContours(caps, r.positions, surface, 0, 0, 1, true, vertexCount - d) == 0)
				surface.CreateFaces(0);
		} else {
			triangulation.TriangulateContours(caps, r.positions, surface, 0, 0, 1, false, 0);
		}
		r.UpdateNormals();
		return true;
	}
}
